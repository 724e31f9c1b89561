/*
 * Drives the level chooser with simulated taps: its buttons move the index between 0 and the
 * second argument of Show, while the number displayed is one higher. Pointer events the panel does
 * not take end up in main->log, so that log is empty while the panel is shown and filled once it
 * is hidden.
 */
#include "game/ui/LevelSelection.h"

#include <gtest/gtest.h>

#include "framework/ui/WidgetTestSupport.h"

using namespace input_test;
using Velbo::UiLayout;

namespace {
class LevelSelectionTest : public widget_test::WidgetFixture<LevelSelection> {
 protected:
  LevelSelection& selection = widget;
  void SetUp() override {
    WidgetFixture::SetUp();
    selection.ManualStart();
  }
  // Hides the base fixture's Tap so that one 1/60 s update follows each tap and the checks see the
  // state after it.
  void Tap(const Velbo::UiButton& button) {
    WidgetFixture::Tap(button);
    selection.ManualUpdate(1.0f / 60);
  }
};
}  // namespace

TEST_F(LevelSelectionTest, StaysBetweenTheFirstLevelAndTheSavedFrontier) {
  selection.Show(4, 5);
  selection.ManualUpdate(0);
  EXPECT_EQ(selection.LevelIndex(), 4);
  EXPECT_EQ(selection.levelIndexView.Number(), 5);
  Tap(selection.NextButton());
  EXPECT_EQ(selection.LevelIndex(), 5);
  EXPECT_FALSE(selection.NextButton().interactable);
  EXPECT_FALSE(selection.NewestButton().interactable);
  Tap(selection.NextButton());  // at the frontier the button is greyed and does nothing
  EXPECT_EQ(selection.LevelIndex(), 5);
  // A direct call goes round the greyed button, so the method itself must keep the limit.
  selection.Next();
  EXPECT_EQ(selection.LevelIndex(), 5);

  // Five taps lead from 5 to 0; the other two must change nothing.
  for (int i = 0; i < 7; ++i) Tap(selection.PrevButton());
  EXPECT_EQ(selection.LevelIndex(), 0);
  EXPECT_EQ(selection.levelIndexView.Number(), 1);
  EXPECT_FALSE(selection.PrevButton().interactable);
  EXPECT_TRUE(selection.NextButton().interactable);
  Tap(selection.NewestButton());
  EXPECT_EQ(selection.LevelIndex(), 5);
  EXPECT_EQ(selection.levelIndexView.Number(), 6);
  // None of the taps reached the game behind the panel.
  EXPECT_TRUE(main->log.empty());
}

TEST_F(LevelSelectionTest, HiddenItTakesNoPointer) {
  selection.Show(2, 3);
  selection.Hide();
  EXPECT_EQ(selection.levelIndexView.Shown(), -1);
  Tap(selection.PrevButton());
  EXPECT_EQ(selection.LevelIndex(), 2);
  EXPECT_EQ(main->log, (std::vector<std::string>{"down 0", "up 0", "click 0"}));
}
