#include "game/ui/SettingsButton.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "framework/InputTestSupport.h"

using namespace input_test;
using Velbo::UiLayout;

namespace {
class SettingsButtonTest : public PipelineFixture {
 protected:
  SettingsButton button;
  void SetUp() override {
    PipelineFixture::SetUp();
    button.AttachTo(*module);
    button.Layout(UiLayout(1080, 1920));
  }
  void TearDown() override {
    button.DetachFrom(*module);
    PipelineFixture::TearDown();
  }
  void Tap() {
    Vector2 c = button.Button().rect.Center();
    Vector2 p(c.x, 1919 - c.y);
    Frame([&] { Input::InjectPointer(0, true, p); });
    Frame([&] { Input::InjectPointer(0, false, p); });
  }
};
}  // namespace

TEST_F(SettingsButtonTest, StartsHiddenWithoutBadgeAndPicksTheIconByVersion) {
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
  main->log.clear();
  button.Show();
  Tap();
  EXPECT_TRUE(button.Clicked());
  EXPECT_TRUE(main->log.empty());
  button.ResetClicked();
  EXPECT_FALSE(button.Clicked());
}
