#pragma once
// Shared pieces of the input tests: a clean Input and screen per test, a receiver that forwards to
// a PointerState as the game's driver does, and a one-call hit test of the full-screen handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/input/MultiPointerInputModule.h"
#include "framework/input/PointerState.h"

namespace input_test {
using namespace Velbo::HyperCasual;
using PointerEvent = MultiPointerInputModule::PointerEvent;

// Forwards presses and releases to a PointerState and logs every event as "kind id".
struct ForwardingReceiver : Component, MultiPointerInputModule::IPointerReceiver {
  PointerState* state = nullptr;
  std::vector<std::string> log;
  std::vector<PointerEvent> events;
  void Note(const char* kind, const PointerEvent& e) {
    log.push_back(std::string(kind) + " " + std::to_string(e.pointerId));
    events.push_back(e);
  }
  void OnPointerDown(const PointerEvent& e) override {
    Note("down", e);
    if (state) state->OnDown(e.pointerId, e.position);
  }
  void OnPointerUp(const PointerEvent& e) override {
    Note("up", e);
    if (state) state->OnUp(e.pointerId);
  }
  void OnPointerClick(const PointerEvent& e) override { Note("click", e); }
  void OnBeginDrag(const PointerEvent& e) override { Note("begindrag", e); }
  void OnEndDrag(const PointerEvent& e) override { Note("enddrag", e); }
  void OnDrop(const PointerEvent& e) override { Note("drop", e); }
  void OnScroll(const PointerEvent& e) override { Note("scroll", e); }
};

class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Input::Reset();
    Screen::SetSize(1080, 1920);
  }
  void TearDown() override {
    Time::Reset();
    Input::Reset();
    Screen::SetSize(1080, 1920);
  }
  // The start of a 1/60 s frame, as the main loop begins one.
  static void NextFrame() {
    Time::BeginFrame(1.0 / 60);
    Input::BeginFrame();
  }
};

// The pipeline as the game wires it: the driver's node, whose receiver forwards to a PointerState;
// the full-screen handler naming it; the module hit-testing through the handler.
class PipelineFixture : public InputFixture {
 protected:
  Node root{"Scene"};
  Node* mainNode = root.AddChild("Main");
  ForwardingReceiver* main = mainNode->AddComponent<ForwardingReceiver>();
  FullScreenInputHandler* handler = root.AddComponent<FullScreenInputHandler>();
  MultiPointerInputModule* module = root.AddComponent<MultiPointerInputModule>();
  PointerState state;

  void SetUp() override {
    InputFixture::SetUp();
    handler->receiver = mainNode;
    main->state = &state;
    module->AddHitTester(handler);
  }

  // One frame of the main loop: `events` feeds Input, `logic` runs where the game's logic would.
  template <class Events, class Logic>
  void Frame(Events events, Logic logic) {
    NextFrame();
    events();
    module->Update();
    state.UpdatePositions(*handler);
    logic();
    handler->ManualLateUpdate();
  }
  template <class Events>
  void Frame(Events events) {
    Frame(events, [] {});
  }
  void Frame() {
    Frame([] {});
  }
};

// The hit test that the module would make for pointer `id` at `position`.
inline bool HitTest(FullScreenInputHandler& handler, int id, Vector2 position) {
  PointerEvent e;
  e.pointerId = id;
  e.position = position;
  std::vector<MultiPointerInputModule::RaycastResult> results;
  handler.Raycast(e, results);
  return !results.empty();
}
}  // namespace input_test
