#include "game/ui/SpeedMeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// The digits as drawn, most significant first; hidden places are left out.
std::string Shown(const SpeedMeter& meter) {
  std::string text;
  for (const SpeedMeterDigit& d : meter.Digits())
    if (d.shown) text += (char)('0' + d.value);
  return text;
}

SpeedMeter AtSpeed(const std::string& culture, float meterPerSecond) {
  SpeedMeter meter;
  meter.ManualStart(culture);
  meter.ResetSmoothing(meterPerSecond);
  meter.ManualFixedUpdate(0.02f, meterPerSecond);
  meter.ManualUpdate(0.02f, false);
  return meter;
}
}  // namespace

TEST(SpeedMeterTest, TheUnitFollowsTheCulture) {
  struct Case {
    const char* culture;
    const char* unit;
    int value;  // at 10 m/s
  };
  for (Case c : {Case{"en-US", "mph", 22}, Case{"en-LR", "mph", 22}, Case{"my-MM", "mph", 22}, Case{"en-GB", "km/h", 36},
                 Case{"ja-JP", "km/h", 36}, Case{"de-DE", "km/h", 36}, Case{"", "km/h", 36}, Case{"en", "km/h", 36}}) {
    SpeedMeter meter = AtSpeed(c.culture, 10);
    EXPECT_EQ(meter.UnitText(), c.unit) << c.culture;
    EXPECT_EQ(meter.Value(), c.value) << c.culture;
    EXPECT_EQ(Shown(meter), std::to_string(c.value)) << c.culture;
  }
}

TEST(SpeedMeterTest, RoundsHalvesToEven) {
  SpeedMeter meter;
  meter.ManualStart("de-DE");
  meter.unit = 1;
  for (auto [speed, value] : {std::pair{2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {2.51f, 3}}) {
    meter.ResetSmoothing(speed);
    meter.ManualFixedUpdate(0.02f, speed);
    EXPECT_EQ(meter.Value(), value) << speed;
  }
}

TEST(SpeedMeterTest, SmoothsTheSpeedAndFillsTheGaugeInMetresPerSecond) {
  SpeedMeter meter;
  meter.ManualStart("de-DE");
  meter.ResetSmoothing(0);
  meter.ManualFixedUpdate(0.1f, 10);  // smoothing 1: a tenth of the way
  EXPECT_NEAR(meter.Smoothed(), 1, 1e-6);
  EXPECT_EQ(meter.Value(), 4);
  EXPECT_NEAR(meter.GaugeFill(), meter.gaugeScale * 1, 1e-6);
  meter.ManualFixedUpdate(5, 10);  // a long step lands on the speed, not past it
  EXPECT_NEAR(meter.Smoothed(), 10, 1e-6);
}

TEST(SpeedMeterTest, HidesLeadingZerosButNotALoneZeroOrInnerZeros) {
  EXPECT_EQ(Shown(AtSpeed("de-DE", 0)), "0");
  EXPECT_EQ(Shown(AtSpeed("de-DE", 5 / 3.6f)), "5");
  EXPECT_EQ(Shown(AtSpeed("de-DE", 105 / 3.6f)), "105");
  EXPECT_EQ(Shown(AtSpeed("de-DE", 100 / 3.6f)), "100");
  // Beyond three places the meter holds at its largest number instead of a digit above 9.
  SpeedMeter fast = AtSpeed("de-DE", 2000 / 3.6f);
  EXPECT_EQ(fast.Value(), 2000);
  EXPECT_EQ(Shown(fast), "999");
}

// A speed that is not a number shows 0 and does not stay in the smoothing.
TEST(SpeedMeterTest, RecoversFromASpeedThatIsNotANumber) {
  for (float bad : {NAN, INFINITY}) {
    SpeedMeter meter = AtSpeed("de-DE", bad);
    EXPECT_EQ(Shown(meter), "0");
    meter.ManualFixedUpdate(0.02f, 10);
    meter.ManualFixedUpdate(10, 10);
    EXPECT_EQ(meter.Value(), 36);
  }
}

TEST(SpeedMeterTest, TheNumberAndUnitHideWhileTheRetryButtonShows) {
  SpeedMeter meter = AtSpeed("de-DE", 10);
  meter.ManualUpdate(0.02f, true);
  EXPECT_EQ(Shown(meter), "");
  EXPECT_FALSE(meter.UnitTextShown());
  meter.ManualUpdate(0.02f, false);
  EXPECT_EQ(Shown(meter), "36");
  EXPECT_TRUE(meter.UnitTextShown());
}
