#pragma once
// The full-screen receiver's component: forwards the presses that reach it to a PointerState.
#include "engine/Component.h"
#include "framework/input/MultiPointerInputModule.h"
#include "framework/input/PointerState.h"

namespace Velbo::HyperCasual {

class PointerStateReceiver : public Component, public MultiPointerInputModule::IPointerReceiver {
 public:
  explicit PointerStateReceiver(PointerState& state) : state(state) {}
  void OnPointerDown(const MultiPointerInputModule::PointerEvent& e) override { state.OnDown(e.pointerId, e.position); }
  void OnPointerUp(const MultiPointerInputModule::PointerEvent& e) override { state.OnUp(e.pointerId); }

 private:
  PointerState& state;
};

}  // namespace Velbo::HyperCasual
