/*
 * Tests the settings button's start state, icon choice, badge and click flag. ManualStart must
 * come first, as it hides both the button and its badge; after that a tap sets the flag only while
 * the button is shown, and ResetClicked clears it.
 */
#include "game/ui/SettingsButton.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "framework/ui/WidgetTestSupport.h"

using namespace input_test;
using Velbo::UiLayout;

namespace {
class SettingsButtonTest : public widget_test::WidgetFixture<SettingsButton> {
 protected:
  SettingsButton& button = widget;
  void Tap() { WidgetFixture::Tap(button.Button()); }
};
}  // namespace

TEST_F(SettingsButtonTest, StartsHiddenWithoutBadgeAndPicksTheIconByVersion) {
  // Both are switched on before ManualStart to prove that it resets them.
  button.ShowBudge();
  button.Show();
  button.ManualStart(1);
  EXPECT_FALSE(button.Visible());
  EXPECT_FALSE(button.BudgeVisible());
  EXPECT_EQ(button.Icon(), "settingsIcon1");
  SettingsButton unknown;
  unknown.ManualStart(42);  // no such icon: the default stays
  EXPECT_EQ(unknown.Icon(), "settingsIcon0");
}

TEST_F(SettingsButtonTest, TheBadgeLogsWhenShown) {
  // The capture has to exist before ShowBudge runs, or the message would be missed.
  LogCapture log;
  button.ManualStart(0);
  button.ShowBudge();
  EXPECT_TRUE(button.BudgeVisible());
  EXPECT_TRUE(log.Contains("SettingsButton.ShowBudge called."));
  button.HideBudge();
  EXPECT_FALSE(button.BudgeVisible());
}

TEST_F(SettingsButtonTest, ATapClicksItOnlyWhileShown) {
  button.ManualStart(0);
  Tap();
  EXPECT_FALSE(button.Clicked());
  EXPECT_EQ(main->log.size(), 3u);  // hidden: the tap went to the game
  // Emptied so that the last check sees only the second tap.
  main->log.clear();
  button.Show();
  Tap();
  EXPECT_TRUE(button.Clicked());
  EXPECT_TRUE(main->log.empty());
  button.ResetClicked();
  EXPECT_FALSE(button.Clicked());
}
