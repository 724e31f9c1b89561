#include "game/ui/RetryButton.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace {
struct MovingPlayer : IPlayer {
  Vector3 velocity;
  Man* GetMan() const override { return nullptr; }
  Vector3 CenterPosition() const override { return {}; }
  Vector3 MassCenter() const override { return {}; }
  Vector3 CenterVelocity() const override { return velocity; }
  Vector3 LastMoveForward() const override { return {0, 0, 1}; }
  bool Goaled() const override { return false; }
  bool Alive() const override { return true; }
  bool Crashed() const override { return false; }
  void Die(Man::CauseOfDeath) override {}
};

class RetryButtonTest : public ::testing::Test {
 protected:
  RetryButton button;
  MovingPlayer player;
  LogCapture log;
  // Frames of 1/60 s for `seconds`; returns the time at which the button first showed, or -1.
  float Run(float seconds, bool down) {
    float shownAt = -1;
    for (int i = 0; i < (int)(seconds * 60); ++i) {
      bool was = button.Visible();
      button.ManualUpdate(1.0f / 60, down, &player);
      if (!was && button.Visible() && shownAt < 0) shownAt = (float)(i + 1) / 60;
    }
    return shownAt;
  }
};
}  // namespace

// From version 28 a finger held for about four seconds on a man who stays put brings it up: the
// held time decays over a six-second window and must pass three seconds.
TEST_F(RetryButtonTest, ShowsForAHeldFingerOnAStillMan) {
  button.ManualStart(28);
  EXPECT_FALSE(button.Visible());
  float shownAt = Run(6, true);
  EXPECT_NEAR(shownAt, 6 * std::log(2.0f), 0.1f);
  EXPECT_TRUE(button.Visible());
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].message.rfind("ShowEmergencyRetry: s=0 dt=3.0", 0), 0u) << log.Entries()[0].message;
}

TEST_F(RetryButtonTest, NeverShowsBeforeVersion28OrForAMovingManOrWithoutAPress) {
  struct Case {
    int version;
    Vector3 velocity;
    bool down;
  };
  // Walking slowly is still walking: 0.6 m/s is above the still threshold of 0.5.
  for (Case c : {Case{27, {}, true}, Case{28, {0, 0, 0.6f}, true}, Case{28, {}, false}}) {
    RetryButton fresh;
    fresh.ManualStart(c.version);
    player.velocity = c.velocity;
    for (int i = 0; i < 20 * 60; ++i) {
      fresh.ManualUpdate(1.0f / 60, c.down, &player);
      ASSERT_FALSE(fresh.Visible()) << c.version << " " << c.velocity.z << " " << c.down << " frame " << i;
    }
  }
}

TEST_F(RetryButtonTest, HidesOnceTheManMovesAgainAndHideStartsOver) {
  button.ManualStart(28);
  Run(5, true);
  ASSERT_TRUE(button.Visible());
  // Two seconds at 4 m/s average to about 1.1 m/s over the window: not yet away.
  player.velocity = {0, 0, 4};
  Run(2, true);
  EXPECT_TRUE(button.Visible());
  player.velocity = {0, 0, 8};
  Run(2, true);
  EXPECT_FALSE(button.Visible());
  EXPECT_GT(button.SmoothedVelocity().Magnitude() / RetryButton::Window(28), 2);
  button.Hide();
  EXPECT_EQ(button.DownTime(), 0);
  EXPECT_EQ(button.SmoothedVelocity(), Vector3::zero());
}

TEST_F(RetryButtonTest, WithoutAManItStaysHidden) {
  button.ManualStart(28);
  for (int i = 0; i < 600; ++i) button.ManualUpdate(1.0f / 60, true);
  EXPECT_FALSE(button.Visible());
}

TEST_F(RetryButtonTest, ClickedUntilReset) {
  button.ManualStart(28);
  button.Click();
  EXPECT_TRUE(button.Clicked());
  button.ResetClicked();
  EXPECT_FALSE(button.Clicked());
}
