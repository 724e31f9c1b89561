/*
 * Sends hand-made SDL events to Input::HandleSdlEvent and checks the mouse, touch, wheel and focus
 * state that Input reports. Input works in pixels from the bottom left, while SDL counts from the
 * top left and gives touches as fractions, so many checks are about that conversion. Events change
 * the state at once; Input::BeginFrame then drops the per-frame flags and deltas and moves touch
 * phases on. The state is global, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/Screen.h"

namespace {
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Screen::SetSize(1080, 1920);
  }
  void TearDown() override { Input::Reset(); }

  // Motion and button events lie in different members of SDL's event union, so the type decides
  // which one is filled. x and y count from the window's top left.
  static void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = button;
      e.button.x = x;
      e.button.y = y;
    }
    Input::HandleSdlEvent(e);
  }
  // nx and ny are fractions of the window from its top left. Input tells fingers apart by device
  // and finger id together, so a finger's events must all name the same device.
  static void Finger(Uint32 type, SDL_FingerID finger, float nx, float ny, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    Input::HandleSdlEvent(e);
  }
  static void Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    Input::HandleSdlEvent(e);
  }
};
}  // namespace

TEST_F(InputTest, MouseUsesBottomLeftPixelsAndPerFrameButtonFlags) {
  EXPECT_FALSE(Input::MousePresent());
  Mouse(SDL_MOUSEMOTION, 10, 0);
  EXPECT_TRUE(Input::MousePresent());
  // The window's top row is the highest y.
  EXPECT_EQ(Input::MousePosition(), Vector2(10, 1919));

  Mouse(SDL_MOUSEBUTTONDOWN, 20, 1919);
  EXPECT_EQ(Input::MousePosition(), Vector2(20, 0));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));

  Mouse(SDL_MOUSEBUTTONUP, 20, 1919);
  // SDL numbers the right button 3 and the middle one 2, whereas Input uses 1 for right and 2 for
  // middle. An index without a button, such as 7, reads as not pressed.
  Mouse(SDL_MOUSEBUTTONDOWN, 20, 1919, SDL_BUTTON_RIGHT);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButtonDown(2));
  EXPECT_FALSE(Input::GetMouseButtonDown(7));
}

TEST_F(InputTest, PressAndReleaseInOneFrameKeepBothFlags) {
  Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_MIDDLE);
  Mouse(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_MIDDLE);
  // A click shorter than a frame still reports both edges, though the button no longer counts as
  // held.
  EXPECT_TRUE(Input::GetMouseButtonDown(2));
  EXPECT_TRUE(Input::GetMouseButtonUp(2));
  EXPECT_FALSE(Input::GetMouseButton(2));
}

TEST_F(InputTest, HighDpiMouseCoordinatesAreScaledToPixels) {
  Screen::SetPixelsPerPoint(2);
  Mouse(SDL_MOUSEMOTION, 100, 0);
  // The position was converted when the event arrived, so putting the ratio back does not change
  // it. Screen is global, so the ratio must not stay at 2 for later tests.
  Screen::SetPixelsPerPoint(1);
  EXPECT_EQ(Input::MousePosition(), Vector2(200, 1919));
}

TEST_F(InputTest, SynthesisedEventsAreNotCountedTwice) {
  // SDL marks the mouse events it makes from touches with SDL_TOUCH_MOUSEID, and the touches it
  // makes from the mouse with SDL_MOUSE_TOUCHID. The real event arrives as well, so both kinds are
  // dropped.
  Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  EXPECT_FALSE(Input::MousePresent());
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, TouchGoesThroughItsPhasesWithPixelPositions) {
  // x is 0.25 * 1080 = 270 and y is (1 - 0.75) * 1920 = 480. The reported fingerId is 0, not SDL's
  // 99.
  Finger(SDL_FINGERDOWN, 99, 0.25f, 0.75f);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_TRUE(Input::TouchSupported());
  const Input::Touch& t = Input::GetTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, Input::TouchPhase::Began);
  EXPECT_FALSE(t.indirect);
  EXPECT_FLOAT_EQ(t.position.x, 270);
  EXPECT_FLOAT_EQ(t.position.y, 480);

  Input::BeginFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, Input::TouchPhase::Stationary);
  Finger(SDL_FINGERMOTION, 99, 0.3f, 0.75f);
  // The two moves go from 0.25 to 0.35, which is 108 pixels; the last one alone would give 54.
  Finger(SDL_FINGERMOTION, 99, 0.35f, 0.75f);
  EXPECT_EQ(Input::GetTouch(0).phase, Input::TouchPhase::Moved);
  // The delta covers the whole frame, not the last event.
  EXPECT_NEAR(Input::GetTouch(0).deltaPosition.x, 0.1f * 1080, 1e-3);

  Input::BeginFrame();
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::zero());
  Finger(SDL_FINGERUP, 99, 0.35f, 0.75f);
  EXPECT_EQ(Input::GetTouch(0).phase, Input::TouchPhase::Ended);
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, TapWithinOneFrameEndsInTheNextFrame) {
  Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
  // The release is held back until the next frame, so code that polls once a frame sees Began and
  // then Ended.
  Finger(SDL_FINGERUP, 3, 0.5f, 0.5f);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, Input::TouchPhase::Began);
  Input::BeginFrame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, Input::TouchPhase::Ended);
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, FingerIdsAreSmallStableAndReused) {
  Finger(SDL_FINGERDOWN, 1000, 0.1f, 0.1f);
  Finger(SDL_FINGERDOWN, 2000, 0.2f, 0.2f);
  Finger(SDL_FINGERDOWN, 1000, 0.1f, 0.1f, 8);  // same SDL finger id on another device
  ASSERT_EQ(Input::TouchCount(), 3);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(2).fingerId, 2);

  Input::BeginFrame();
  Finger(SDL_FINGERUP, 1000, 0.1f, 0.1f);
  // Still listed as ended in this frame, so its number is not free yet.
  Finger(SDL_FINGERDOWN, 3000, 0.3f, 0.3f);
  EXPECT_EQ(Input::GetTouch(3).fingerId, 3);
  Input::BeginFrame();
  // Number 0 is free now and is given out again, though the new touch goes to the end of the list.
  Finger(SDL_FINGERDOWN, 4000, 0.4f, 0.4f);
  ASSERT_EQ(Input::TouchCount(), 4);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(3).fingerId, 0);
}

TEST_F(InputTest, TouchPositionsFollowTheScreenSizeAtTheEvent) {
  Screen::SetSize(1920, 1080);
  // y is (1 - 0.25) * 1080 = 810.
  Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 960);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 810);
}

TEST_F(InputTest, FocusFollowsWindowEvents) {
  EXPECT_TRUE(Input::HasFocus());
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(Input::HasFocus());
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(Input::HasFocus());
}

TEST_F(InputTest, WheelAddsUpWithinAFrameAndHonoursFlippedDirection) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 1.5f;
  Input::HandleSdlEvent(e);
  // Flipped direction negates both axes: x becomes -1, and y adds up to 1.5 - 0.5 = 1.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  e.wheel.preciseX = 1;
  e.wheel.preciseY = 0.5f;
  Input::HandleSdlEvent(e);
  EXPECT_EQ(Input::MouseScrollDelta(), Vector2(-1, 1));
  Input::BeginFrame();
  EXPECT_EQ(Input::MouseScrollDelta(), Vector2::zero());
}

TEST_F(InputTest, InjectedPointerActsAsATouch) {
  Input::InjectPointer(5, true, {540, 960});
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, Input::TouchPhase::Began);
  EXPECT_NEAR(Input::GetTouch(0).position.x, 540, 1e-3);
  EXPECT_NEAR(Input::GetTouch(0).position.y, 960, 1e-3);

  Input::BeginFrame();
  Input::InjectPointer(5, true, {540, 960});
  EXPECT_EQ(Input::GetTouch(0).phase, Input::TouchPhase::Stationary);
  Input::InjectPointer(5, true, {600, 960});
  EXPECT_EQ(Input::GetTouch(0).phase, Input::TouchPhase::Moved);

  Input::BeginFrame();
  Input::InjectPointer(5, false, {600, 960});
  EXPECT_EQ(Input::GetTouch(0).phase, Input::TouchPhase::Ended);
  Input::InjectPointer(6, false, {0, 0});  // never down: nothing
  // Still 1 because pointer 5 stays listed as ended until the next frame.
  EXPECT_EQ(Input::TouchCount(), 1);
}
