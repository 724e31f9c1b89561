/*
 * Drives MultiPointerInputModule with synthetic SDL events and checks which receiver gets which
 * pointer event, in what order. Each Frame feeds Input, lets the module hit-test and dispatch,
 * updates the PointerState and then lets the full-screen handler drop stale pointers. Two targets
 * compete: a small widget in the bottom left corner and the full-screen receiver behind it.
 * Touches get ids from 0 up, while the left, right and middle mouse buttons appear as -1, -2 and
 * -3.
 */
#include "InputTestSupport.h"

#include "engine/Log.h"

using namespace input_test;

namespace {
// A hit tester in front of the full-screen handler: hits one node inside a rectangle, the way a
// widget's tester would; counts every event it is offered and whether it was eligible for a click.
struct RectHitTester : MultiPointerInputModule::IHitTester {
  Node* node = nullptr;
  Vector2 min, max;
  int offered = 0;
  int offeredEligible = 0;
  void Raycast(const PointerEvent& e, std::vector<MultiPointerInputModule::RaycastResult>& results) override {
    // Counted before the rectangle check, so a pointer that misses is still an offer.
    ++offered;
    offeredEligible += e.eligibleForClick;
    // All four edges belong to the rectangle, unlike the full-screen handler's exclusive upper
    // bounds.
    if (!node || e.position.x < min.x || e.position.y < min.y || e.position.x > max.x || e.position.y > max.y) return;
    MultiPointerInputModule::RaycastResult r;
    r.node = node;
    r.hitTester = this;
    // The list is shared by the testers, so its size before the append is this hit's index.
    r.index = (int)results.size();
    results.push_back(r);
  }
};

// Fails on the press only; the other events keep the interface's default handling.
struct ThrowingReceiver : Component, MultiPointerInputModule::IPointerReceiver {
  void OnPointerDown(const PointerEvent&) override { throw std::runtime_error("receiver failed"); }
};

class MultiPointerInputModuleTest : public PipelineFixture {
 protected:
  Node* widgetNode = root.AddChild("Widget");
  // Its state pointer stays null, so presses that the widget takes are logged but never reach the
  // PointerState.
  ForwardingReceiver* widget = widgetNode->AddComponent<ForwardingReceiver>();
  RectHitTester widgetTester;
  double now = 0;

  void SetUp() override {
    PipelineFixture::SetUp();
    widgetTester.node = widgetNode;
    widgetTester.min = {0, 0};
    widgetTester.max = {100, 100};
    // Registered after the full-screen handler, which the base SetUp adds, yet its hits must come
    // first. The handler allows this by reporting INT_MIN, the lowest int, as its sort priority.
    module->AddHitTester(&widgetTester);
    // Click timing reads this variable instead of real time, so a test sets the gap between
    // presses exactly.
    module->SetClock([this] { return now; });
  }

  // Takes pixels from the bottom left and converts them to SDL's touch coordinates, which are
  // fractions of the window measured from the top. Pixel y 960 becomes 0.5, and -30 becomes about
  // 1.016, past the bottom edge. The division makes positions inexact, so touch tests compare them
  // with a tolerance.
  static void Finger(Uint32 type, SDL_FingerID id, Vector2 pixels) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = pixels.x / 1080;
    e.tfinger.y = 1 - pixels.y / 1920;
    Input::HandleSdlEvent(e);
  }
  // SDL counts mouse rows from the top in whole pixels, so row 0 from the bottom is 1919 and row
  // 500 is 1419. No fraction is involved, and mouse positions can be compared exactly.
  static void MouseButton(Uint32 type, int x, int yFromBottom, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = 1919 - yFromBottom;
    Input::HandleSdlEvent(e);
  }
  static void MouseMove(int x, int yFromBottom) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = 1919 - yFromBottom;
    Input::HandleSdlEvent(e);
  }
};
}  // namespace

TEST_F(MultiPointerInputModuleTest, TouchPressAndReleaseReachTheFullScreenReceiver) {
  Frame([] { Finger(SDL_FINGERDOWN, 50, {540, 960}); });
  ASSERT_EQ(main->log, (std::vector<std::string>{"down 0"}));
  EXPECT_NEAR(main->events[0].position.x, 540, 1e-3);
  EXPECT_NEAR(main->events[0].position.y, 960, 1e-3);
  EXPECT_TRUE(state.AnyDown());
  ASSERT_NE(module->GetPointerEvent(0), nullptr);
  // The count is updated after the pointer-down is delivered.
  EXPECT_EQ(main->events[0].clickCount, 0);
  // The receiver logged a copy of the event at delivery, which still shows 0, while the module's
  // own record has moved on to 1.
  EXPECT_EQ(module->GetPointerEvent(0)->clickCount, 1);
  EXPECT_EQ(module->GetPointerEvent(0)->pointerPress, mainNode);

  Frame([] { Finger(SDL_FINGERMOTION, 50, {600, 960}); });
  // The finger moved 60 pixels since the press, divided by the shorter side of 1080.
  EXPECT_NEAR(state.DownNormalizedPointerDeltaSum().x, 60.0f / 1080, 1e-5);
  Frame([] { Finger(SDL_FINGERUP, 50, {600, 960}); });
  EXPECT_EQ(main->log, (std::vector<std::string>{"down 0", "begindrag 0", "up 0", "click 0", "enddrag 0"}));
  EXPECT_FALSE(state.AnyDown());
  EXPECT_EQ(module->GetPointerEvent(0), nullptr) << "a released touch's record is dropped";
  // The latest event stays readable here even though the lookup by id no longer finds it.
  EXPECT_EQ(module->InputPointerEvent()->pointerId, 0);
}

TEST_F(MultiPointerInputModuleTest, WidgetInFrontClaimsThePress) {
  Frame([] { Finger(SDL_FINGERDOWN, 1, {50, 50}); });
  Frame([] { Finger(SDL_FINGERUP, 1, {50, 50}); });
  EXPECT_EQ(widget->log, (std::vector<std::string>{"down 0", "up 0", "click 0"}));
  EXPECT_TRUE(main->log.empty());
  EXPECT_FALSE(state.AnyDown());
  // The full-screen handler still saw the finger, so its position is tracked.
  EXPECT_NEAR((*state.GetPointers().begin()).ScreenPosition().x, 50, 1e-3);
}

TEST_F(MultiPointerInputModuleTest, NodeWithoutReceiverInFrontBlocksThePress) {
  widgetTester.node = root.AddChild("Panel");
  Frame([] { Finger(SDL_FINGERDOWN, 1, {50, 50}); });
  EXPECT_TRUE(main->log.empty());
  // The search for a receiver starts at the front hit only. Finding none there, it does not fall
  // through to the full-screen receiver behind the panel.
  EXPECT_EQ(module->GetPointerEvent(0)->pointerPress, nullptr);
}

TEST_F(MultiPointerInputModuleTest, ReceiverOnAnAncestorTakesThePress) {
  Node* child = widgetNode->AddChild("Label");
  widgetTester.node = child;
  Frame([] { Finger(SDL_FINGERDOWN, 1, {50, 50}); });
  EXPECT_EQ(widget->log, (std::vector<std::string>{"down 0"}));
  // The label has no receiver, so the press climbs to its parent, while the raw press keeps the
  // node that was actually hit.
  EXPECT_EQ(module->GetPointerEvent(0)->pointerPress, widgetNode);
  EXPECT_EQ(module->GetPointerEvent(0)->rawPointerPress, child);
}

TEST_F(MultiPointerInputModuleTest, FingerSlidingOffScreenIsReleasedWithoutClick) {
  Frame([] { Finger(SDL_FINGERDOWN, 1, {540, 10}); });
  Frame([] { Finger(SDL_FINGERMOTION, 1, {540, -30}); });
  EXPECT_TRUE(state.AnyDown()) << "the handler drops it only at the end of the frame";
  // The finger missed the screen in the previous frame, but PointerState updates before the
  // handler's late update drops the pointer. The state therefore sees the loss one frame later, in
  // this one.
  Frame();
  EXPECT_FALSE(state.AnyDown());
  Frame([] { Finger(SDL_FINGERUP, 1, {540, -30}); });
  // The real finger-up still delivers an up and ends the drag, but with no hit under the finger
  // there is no click.
  EXPECT_EQ(main->log, (std::vector<std::string>{"down 0", "begindrag 0", "up 0", "enddrag 0"}));
}

TEST_F(MultiPointerInputModuleTest, EveryHitTesterSeesEveryPointer) {
  Frame([] {
    Finger(SDL_FINGERDOWN, 1, {500, 500});
    Finger(SDL_FINGERDOWN, 2, {600, 600});
  });
  // Both fingers lie outside the widget's rectangle, so these are misses; the tester is asked once
  // per pointer and frame all the same.
  EXPECT_EQ(widgetTester.offered, 2);
  Frame();
  EXPECT_EQ(widgetTester.offered, 4);
  // Hit testers see the record as it stands before this frame's press handling.
  EXPECT_EQ(widgetTester.offeredEligible, 2);
  EXPECT_EQ(main->log, (std::vector<std::string>{"down 0", "down 1"}));
  EXPECT_EQ(handler->GetPointers().size(), 2u);
}

TEST_F(MultiPointerInputModuleTest, MouseIsUsedOnlyWithoutTouches) {
  Frame([] {
    MouseMove(500, 500);
    MouseButton(SDL_MOUSEBUTTONDOWN, 500, 500);
    Finger(SDL_FINGERDOWN, 1, {700, 700});
  });
  EXPECT_EQ(main->log, (std::vector<std::string>{"down 0"}));
  Frame([] { Finger(SDL_FINGERUP, 1, {700, 700}); });
  // Removes the touch's own release events, so that the next check sees only what the mouse
  // causes.
  main->log.clear();
  Frame([] { MouseButton(SDL_MOUSEBUTTONUP, 500, 500); });
  // Touch processing consumed the mouse's press, so its release is not a click.
  EXPECT_TRUE(main->log.empty());
  Frame([] { MouseButton(SDL_MOUSEBUTTONDOWN, 510, 500); });
  EXPECT_EQ(main->log, (std::vector<std::string>{"down -1"}));
  EXPECT_EQ(module->FocusedNode(), mainNode);
  EXPECT_EQ(handler->GetPointer(MultiPointerInputModule::kMouseLeftId)->ScreenPosition(), Vector2(510, 500));
}

TEST_F(MultiPointerInputModuleTest, ClickCountCountsQuickMousePressesOfOneObject) {
  struct Press {
    double time;
    int x;
    int expected;
  };
  // 900 hits the full-screen receiver, 50 the widget.
  const Press presses[] = {{1.0, 900, 1}, {1.2, 900, 2}, {1.45, 900, 3}, {1.8, 900, 1}, {1.9, 50, 1}, {2.0, 900, 1}};
  for (const Press& p : presses) {
    now = p.time;
    Frame([&] {
      MouseButton(SDL_MOUSEBUTTONDOWN, p.x, 50);
      MouseButton(SDL_MOUSEBUTTONUP, p.x, 50);
    });
    SCOPED_TRACE(p.time);
    EXPECT_EQ(module->InputPointerEvent()->clickCount, p.expected);
  }
}

TEST_F(MultiPointerInputModuleTest, TouchesAlwaysCountOneClick) {
  for (double t : {1.0, 1.1}) {
    now = t;
    Frame([] { Finger(SDL_FINGERDOWN, 1, {500, 500}); });
    Frame([] { Finger(SDL_FINGERUP, 1, {500, 500}); });
    // The presses are 0.1 s apart, a gap at which the mouse would count to 2. The last logged
    // event is the click, which follows the up.
    EXPECT_EQ(main->events.back().clickCount, 1);
  }
}

TEST_F(MultiPointerInputModuleTest, OtherMouseButtonsShareTheLeftButtonsHit) {
  Frame([] {
    MouseButton(SDL_MOUSEBUTTONDOWN, 500, 500, SDL_BUTTON_RIGHT);
    MouseButton(SDL_MOUSEBUTTONDOWN, 500, 500, SDL_BUTTON_MIDDLE);
  });
  EXPECT_EQ(main->log, (std::vector<std::string>{"down -2", "down -3"}));
  EXPECT_EQ(main->events[0].button, MultiPointerInputModule::Button::Right);
  // Only the left button's id is hit-tested, so the pressed right button is released next frame.
  Frame();
  EXPECT_FALSE(state.AnyDown());
}

TEST_F(MultiPointerInputModuleTest, ScrollGoesToTheReceiverUnderTheMouse) {
  Frame([] {
    MouseMove(50, 50);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 2;
    Input::HandleSdlEvent(e);
  });
  ASSERT_EQ(widget->log, (std::vector<std::string>{"scroll -1"}));
  EXPECT_EQ(widget->events[0].scrollDelta, Vector2(0, 2));
  // No wheel event arrives in this frame, so the earlier delta must not be delivered again.
  Frame();
  EXPECT_EQ(widget->log.size(), 1u);
}

TEST_F(MultiPointerInputModuleTest, DesktopWithoutFocusProcessesNothing) {
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Frame([&] {
    Input::HandleSdlEvent(lost);
    Finger(SDL_FINGERDOWN, 1, {500, 500});
  });
  EXPECT_TRUE(main->log.empty());
  EXPECT_TRUE(handler->GetPointers().empty());
  EXPECT_FALSE(module->Active());

  module->desktopPlatform = false;  // a phone does not care about focus
  // This frame brings no new event. The finger is still held in Input, and its press is delivered
  // now because the module skipped it while unfocused.
  Frame();
  EXPECT_EQ(main->log, (std::vector<std::string>{"down 0"}));
}

TEST_F(MultiPointerInputModuleTest, LosingFocusEndsADrag) {
  Frame([] { MouseButton(SDL_MOUSEBUTTONDOWN, 500, 500); });
  Frame([] { MouseMove(600, 500); });
  ASSERT_EQ(main->log, (std::vector<std::string>{"down -1", "begindrag -1"}));
  Frame([] {
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::HandleSdlEvent(lost);
  });
  // Losing focus acts as a release at the current position. The pointer is still over the receiver
  // it pressed, so a click comes with it.
  EXPECT_EQ(main->log, (std::vector<std::string>{"down -1", "begindrag -1", "up -1", "click -1", "enddrag -1"}));
  EXPECT_EQ(module->InputPointerEvent(), nullptr);
  EXPECT_FALSE(state.AnyDown());
}

TEST_F(MultiPointerInputModuleTest, DragStartsPastTheThreshold) {
  Frame([] { Finger(SDL_FINGERDOWN, 1, {500, 500}); });
  Frame([] { Finger(SDL_FINGERMOTION, 1, {509, 500}); });
  EXPECT_FALSE(module->GetPointerEvent(0)->dragging);
  // The offset from the press is (6, 8), a distance of 10, which starts the drag where 9 did not.
  // The step from the previous position is only about 8.5, so the distance is taken from the press
  // point.
  Frame([] { Finger(SDL_FINGERMOTION, 1, {506, 508}); });
  EXPECT_TRUE(module->GetPointerEvent(0)->dragging);
  EXPECT_EQ(main->log.back(), "begindrag 0");
}

TEST_F(MultiPointerInputModuleTest, WaitsForAMouseOrATouch) {
  // SetUp resets Input, so neither a mouse nor a touch is known yet and the module has nothing to
  // hit-test.
  Frame();
  EXPECT_FALSE(module->Active());
  EXPECT_TRUE(handler->GetPointers().empty());
  Frame([] { MouseMove(200, 300); });
  EXPECT_TRUE(module->Active());
  EXPECT_EQ(module->MousePosition(), Vector2(200, 300));
  // The hovering mouse is hit-tested every frame without being down.
  ASSERT_NE(handler->GetPointer(MultiPointerInputModule::kMouseLeftId), nullptr);
  Frame([] { MouseMove(250, 300); });
  EXPECT_EQ(module->LastMousePosition(), Vector2(200, 300));
  EXPECT_FALSE(state.AnyDown());
  EXPECT_TRUE(main->log.empty());
}

TEST_F(MultiPointerInputModuleTest, ThrowingReceiverIsLoggedAndInputGoesOn) {
  LogCapture capture;
  // Sits on the same node as the logging receiver. Both are offered the press, and the exception
  // from one must not keep the event from the other or escape from Update.
  mainNode->AddComponent<ThrowingReceiver>();
  Frame([] { Finger(SDL_FINGERDOWN, 1, {500, 500}); });
  EXPECT_TRUE(capture.Contains("receiver failed", LogType::Exception));
  EXPECT_EQ(main->log, (std::vector<std::string>{"down 0"}));
}

TEST_F(MultiPointerInputModuleTest, ForgottenNodeGetsNoMoreEvents) {
  Frame([] { Finger(SDL_FINGERDOWN, 1, {50, 50}); });
  module->ForgetNode(widgetNode);
  // The tester has to let go of the node as well, or the release would hit it again.
  widgetTester.node = nullptr;
  Frame([] { Finger(SDL_FINGERUP, 1, {50, 50}); });
  EXPECT_EQ(widget->log, (std::vector<std::string>{"down 0"}));
}
