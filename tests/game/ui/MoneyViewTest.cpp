#include "game/ui/MoneyView.h"

#include <gtest/gtest.h>

namespace {
class MoneyViewTest : public ::testing::Test {
 protected:
  MoneyView view;
  void SetUp() override {
    view.cultureName = "en-US";
    view.ManualStart();
  }
};
}  // namespace

TEST_F(MoneyViewTest, StartsHiddenAndShowsTheValueAtOnce) {
  EXPECT_FALSE(view.Visible());
  view.Show(12345);
  EXPECT_TRUE(view.Visible());
  EXPECT_EQ(view.ValueText(), "12,345");
  for (const auto& label : view.DeltaLabels()) EXPECT_EQ(label.alpha, 0);
  view.Hide();
  EXPECT_FALSE(view.Visible());
}

TEST_F(MoneyViewTest, DeltaLabelsCarryTheSignAndRingRound) {
  view.Show(100);
  view.SetDelta(0);
  EXPECT_EQ(view.DeltaLabels()[0].text, "+0");
  view.SetDelta(-1500);
  EXPECT_EQ(view.DeltaLabels()[1].text, "-1,500");
  view.SetDelta(2500.4);
  EXPECT_EQ(view.DeltaLabels()[2].text, "+2,500");
  view.SetDelta(1);
  view.SetDelta(7);  // the fifth label reuses the first
  EXPECT_EQ(view.DeltaLabels()[0].text, "+7");
  EXPECT_EQ(view.DeltaLabels()[0].y, view.deltaStartY);
  EXPECT_EQ(view.DeltaLabels()[0].alpha, 1);
  EXPECT_DOUBLE_EQ(view.GoalValue(), 100 + 0 - 1500 + 2500.4 + 1 + 7);
  // Showing again puts the value and clears the floating labels.
  view.Show(5);
  EXPECT_EQ(view.CurrentValue(), 5);
  for (const auto& label : view.DeltaLabels()) EXPECT_EQ(label.alpha, 0);
}

TEST_F(MoneyViewTest, CountsTowardsTheGoalAndLabelsRiseAndFade) {
  view.Show(0);
  view.SetDelta(100);
  view.ManualUpdate(0.1f);  // speed 4: 40 % of the way
  EXPECT_NEAR(view.CurrentValue(), 40, 1e-4);
  EXPECT_EQ(view.ValueText(), "40");
  EXPECT_NEAR(view.DeltaLabels()[0].y, view.deltaStartY + 5, 1e-4);
  EXPECT_NEAR(view.DeltaLabels()[0].alpha, 0.9f, 1e-6);
  view.ManualUpdate(10);  // a long frame lands on the goal, never past it
  EXPECT_EQ(view.CurrentValue(), 100);
  EXPECT_EQ(view.DeltaLabels()[0].alpha, 0);
  EXPECT_EQ(view.DeltaLabels()[1].alpha, 0);  // unused labels stay transparent
}

// A label rises from below the value and fades out before it reaches the number.
TEST_F(MoneyViewTest, ADeltaLabelHasFadedBeforeItRisesIntoTheValue) {
  view.Show(100);
  view.SetDelta(53);
  const auto& label = view.DeltaLabels()[0];
  for (int frame = 0; frame < 600 && label.alpha > 0; ++frame) {
    EXPECT_LT(label.y + MoneyView::kDeltaSize / 2, -MoneyView::kValueSize / 2) << frame;
    view.ManualUpdate(1 / 60.0f);
  }
  EXPECT_EQ(label.alpha, 0);
}
