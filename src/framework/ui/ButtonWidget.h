#pragma once
// Base of a widget made of one button: owns the button's node, hears its clicks, and lends it to
// the pointer module.
#include <memory>

#include "engine/Node.h"
#include "framework/ui/UiButton.h"

namespace Velbo {

class ButtonWidget : protected UiButton::IListener {
 public:
  void AttachTo(HyperCasual::MultiPointerInputModule& module) { button->AttachTo(module); }
  void DetachFrom(HyperCasual::MultiPointerInputModule& module) { button->DetachFrom(module); }
  // The button's node and hit area, for tests and tools.
  const UiButton& Button() const { return *button; }
  // A hidden button takes no pointer.
  void SetShown(bool shown) { button->shown = shown; }

 protected:
  explicit ButtonWidget(const char* name) : node(UiButton::Create(name, button)) { button->listener = this; }

  // Set while `node` is made, so declared before it.
  UiButton* button = nullptr;

 private:
  std::unique_ptr<Node> node;
};

}  // namespace Velbo
