/*
 * Checks how weak and strong requests become calls on a device, when the saved switch holds them
 * back, and what happens when the device throws. The fixture wraps a fake device in a Vibrator and
 * keeps the list of requested lengths itself, so the list stays readable after the device has been
 * moved away.
 */
#include "framework/Vibrator.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/Log.h"
#include "engine/haptics/IDeviceVibrator.h"

using Velbo::HyperCasual::Vibrator;

namespace {

struct FakeDevice : IDeviceVibrator {
  bool has = true;
  bool fail = false;
  // Not owned: it points at the fixture's list, which must outlive the device.
  std::vector<int64_t>* lengths;
  explicit FakeDevice(std::vector<int64_t>* l) : lengths(l) {}
  bool HasVibrator() const override { return has; }
  void Vibrate(int64_t ms) override {
    if (fail) throw std::runtime_error("motor jammed");
    lengths->push_back(ms);
  }
};

class VibratorTest : public ::testing::Test {
 protected:
  Vibrator Make(bool has = true, bool fail = false) {
    auto d = std::make_unique<FakeDevice>(&lengths);
    d->has = has;
    d->fail = fail;
    return Vibrator(std::move(d));
  }
  std::vector<int64_t> lengths;
};

TEST_F(VibratorTest, WeakAndStrongLengthsUnlessChanged) {
  Vibrator v = Make();
  v.VibrateWeak();
  v.VibrateStrong();
  // Changes the length for later weak requests only, so the list reads 16, 125, 30.
  v.AndroidWeakDuration = 30;
  v.VibrateWeak();
  EXPECT_EQ(lengths, (std::vector<int64_t>{16, 125, 30}));
}

TEST_F(VibratorTest, SavedSwitchOffReachesNoDevice) {
  bool saved = true;
  Vibrator v = Make();
  v.readSwitch = [&] { return saved; };
  v.writeSwitch = [&](bool on) { saved = on; };
  v.SetEnableVibration(false);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(v.VibrationEnabled());
  v.VibrateWeak();
  v.VibrateStrong();
  EXPECT_TRUE(lengths.empty());
  // Flips the saved value behind the Vibrator's back. The next request gets through only if the
  // switch is read again for each request and not remembered from SetEnableVibration.
  saved = true;
  v.VibrateStrong();
  EXPECT_EQ(lengths, (std::vector<int64_t>{125}));
}

TEST_F(VibratorTest, HasVibratorIsTheDevicesAnswer) {
  EXPECT_TRUE(Make(true).HasVibrator());
  EXPECT_FALSE(Make(false).HasVibrator());
  EXPECT_FALSE(Vibrator(nullptr).HasVibrator());
  Vibrator(nullptr).VibrateStrong();  // nothing to reach, nothing happens
}

TEST_F(VibratorTest, DeviceErrorIsLoggedAndReportedNotThrown) {
  Vibrator v = Make(true, true);
  std::vector<std::string> seen, logged;
  v.OnError = [&](const std::exception& e) { seen.push_back(e.what()); };
  // The listener holds a reference to a local vector, so it must be removed before the test ends.
  int listener = Log::AddListener([&](LogType type, const std::string& m) {
    if (type == LogType::Exception) logged.push_back(m);
  });
  EXPECT_NO_THROW(v.VibrateWeak());
  EXPECT_NO_THROW(v.VibrateStrong());
  Log::RemoveListener(listener);
  EXPECT_EQ(seen, (std::vector<std::string>{"motor jammed", "motor jammed"}));
  EXPECT_EQ(logged.size(), 2u);
}

}  // namespace
