#include "framework/ui/UiButton.h"

#include "framework/ui/WidgetTestSupport.h"
#include "framework/ui/VibrationToggleButton.h"

using namespace input_test;
using Velbo::UiLayout;
using Velbo::HyperCasual::VibrationToggleButton;

// A widget's button in front of the full-screen receiver, through the whole pointer pipeline on a
// 1080 x 1920 screen: the toggle sits in the middle, 192 pixels across.
namespace {
class UiButtonTest : public widget_test::WidgetFixture<VibrationToggleButton> {
 protected:
  VibrationToggleButton& toggle = widget;

  static void MouseButton(Uint32 type, Vector2 position) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = (int)position.x;
    e.button.y = 1919 - (int)position.y;
    Input::HandleSdlEvent(e);
  }
};

constexpr Vector2 kOnToggle{540, 960};
constexpr Vector2 kBesideToggle{540, 1300};
}  // namespace

TEST_F(UiButtonTest, ATapOnTheButtonDoesNotReachTheFullScreenReceiver) {
  toggle.ManualStart(true, false);
  Tap(kOnToggle);
  EXPECT_TRUE(toggle.Clicked());
  EXPECT_TRUE(toggle.On());
  EXPECT_TRUE(main->log.empty()) << main->log.front();
  EXPECT_FALSE(state.AnyDown());

  toggle.ResetClicked();
  Tap(kBesideToggle);
  EXPECT_FALSE(toggle.Clicked());
  EXPECT_EQ(main->log, (std::vector<std::string>{"down 0", "up 0", "click 0"}));
}

TEST_F(UiButtonTest, AMouseClickOnTheButtonDoesNotReachTheFullScreenReceiver) {
  toggle.ManualStart(true, true);
  Frame([] { MouseButton(SDL_MOUSEBUTTONDOWN, kOnToggle); });
  EXPECT_FALSE(state.AnyDown());
  EXPECT_TRUE(toggle.Button().Pressed());
  Frame([] { MouseButton(SDL_MOUSEBUTTONUP, kOnToggle); });
  EXPECT_TRUE(toggle.Clicked());
  EXPECT_FALSE(toggle.On());
  EXPECT_FALSE(toggle.Button().Pressed());
  EXPECT_TRUE(main->log.empty());
}

// Pressed on the button and released beside it: no click for either, and the game never saw a press.
TEST_F(UiButtonTest, APressThatLeavesTheButtonIsNoClick) {
  toggle.ManualStart(true, false);
  Frame([&] { Input::InjectPointer(0, true, kOnToggle); });
  Frame([&] { Input::InjectPointer(0, true, kBesideToggle); });
  Frame([&] { Input::InjectPointer(0, false, kBesideToggle); });
  EXPECT_FALSE(toggle.Clicked());
  EXPECT_FALSE(toggle.On());
  EXPECT_FALSE(state.AnyDown());
  for (const std::string& entry : main->log) EXPECT_NE(entry.rfind("down", 0), 0u) << entry;
}

TEST_F(UiButtonTest, AHiddenButtonLetsThePointerThrough) {
  toggle.ManualStart(false, false);  // a device without a vibrator
  EXPECT_FALSE(toggle.Visible());
  Tap(kOnToggle);
  EXPECT_FALSE(toggle.Clicked());
  EXPECT_EQ(main->log, (std::vector<std::string>{"down 0", "up 0", "click 0"}));
}
