/*
 * Checks a banner whose main image grows to full size while a larger back image grows behind it
 * and fades out as a flash. Each value follows an exponential curve over the time passed in, so
 * the expected numbers come straight from exp. Show restarts the curves, and ManualUpdate or the
 * frame callback moves them on.
 */
#include "framework/ui/LevelComplete.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Time.h"

using Velbo::HyperCasual::LevelComplete;

TEST(LevelCompleteTest, StartsHiddenAndPopsUpWhileTheFlashFades) {
  LevelComplete banner;
  EXPECT_FALSE(banner.Visible());
  banner.ManualUpdate(1.0f / 60);  // hidden: nothing moves
  EXPECT_FALSE(banner.MainImage().enabled);

  banner.Show();
  EXPECT_TRUE(banner.Visible());
  EXPECT_TRUE(banner.BackImage().enabled);
  EXPECT_EQ(banner.MainImage().scale, 0);
  banner.ManualUpdate(1.0f / 60);
  EXPECT_NEAR(banner.MainImage().scale, 1 - std::exp(-16.0 / 60), 1e-5);  // about 0.234
  // The back image heads for 1.2 at rate 12: after one frame 1.2 * (1 - exp(-0.2)), about 0.218.
  EXPECT_NEAR(banner.BackImage().scale, 1.2 * (1 - std::exp(-12.0 / 60)), 1e-5);
  EXPECT_NEAR(banner.BackImage().color.a, std::exp(-4.0 / 60), 1e-5);  // about 0.936
  EXPECT_EQ(banner.MainImage().color.a, 1);

  // Five more seconds bring the alpha to about exp(-20), or 2e-9, well under the limit below.
  for (int i = 0; i < 300; ++i) banner.ManualUpdate(1.0f / 60);
  EXPECT_NEAR(banner.MainImage().scale, 1, 1e-4);
  EXPECT_NEAR(banner.BackImage().scale, 1.2, 1e-4);
  EXPECT_LT(banner.BackImage().color.a, 1e-6);

  // Shown again, it starts over from nothing and an opaque flash.
  banner.Show();
  EXPECT_EQ(banner.MainImage().scale, 0);
  EXPECT_EQ(banner.BackImage().color.a, 1);
  banner.Hide();
  EXPECT_FALSE(banner.MainImage().enabled);
  EXPECT_FALSE(banner.BackImage().enabled);
}

TEST(LevelCompleteTest, WithoutAnimationShowsAtFullSizeWithoutFlash) {
  LevelComplete banner;
  banner.SetEnableAnimation(false);
  banner.Show();
  EXPECT_TRUE(banner.MainImage().enabled);
  EXPECT_FALSE(banner.BackImage().enabled);
  EXPECT_EQ(banner.MainImage().scale, 1);
  banner.ManualUpdate(1.0f / 60);
  EXPECT_EQ(banner.MainImage().scale, 1);
}

TEST(LevelCompleteTest, UpdatesItselfFromTheFrameCallbackOnlyWithAutoUpdate) {
  Time::Reset();
  // Update takes no argument, so the shared clock must already hold a frame of 1/60 second.
  Time::BeginFrame(1.0 / 60);
  LevelComplete manual, automatic;
  manual.autoUpdate = false;
  manual.Show();
  automatic.Show();
  manual.Update();
  automatic.Update();
  EXPECT_EQ(manual.MainImage().scale, 0);
  EXPECT_NEAR(automatic.MainImage().scale, 1 - std::exp(-16.0 / 60), 1e-5);
  // The clock is static; resetting it keeps this frame from leaking into later tests.
  Time::Reset();
}
