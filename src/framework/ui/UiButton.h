#pragma once
// The clickable area of a widget: a hit tester of the pointer module that claims the pointers
// inside its rectangle while it is shown, in front of the full-screen receiver, and the receiver
// of their presses and clicks. It lives on a node of its own, which the module's hits name.
#include <memory>

#include "engine/Component.h"
#include "framework/input/MultiPointerInputModule.h"
#include "framework/ui/UiLayout.h"

namespace Velbo {

class UiButton : public Component,
                 public HyperCasual::MultiPointerInputModule::IHitTester,
                 public HyperCasual::MultiPointerInputModule::IPointerReceiver {
 public:
  using PointerEvent = HyperCasual::MultiPointerInputModule::PointerEvent;
  // The widget that owns the button hears its clicks and drags.
  class IListener {
   public:
    virtual ~IListener() = default;
    virtual void OnButtonClick(UiButton& button) = 0;
    virtual void OnButtonBeginDrag(UiButton&, const PointerEvent&) {}
    virtual void OnButtonEndDrag(UiButton&, const PointerEvent&) {}
  };

  // A button on a fresh node named `name`; the returned pointer owns the node.
  static std::unique_ptr<Node> Create(const char* name, UiButton*& button);

  // Where it is, in window pixels; set by its widget's layout.
  UiLayout::Rect rect;
  // Hidden buttons take no pointer; shown but not interactable ones take it and do nothing, so
  // a press on a greyed button still does not reach the game behind it.
  bool shown = false;
  bool interactable = true;
  IListener* listener = nullptr;

  // Held down by a pointer that pressed it and has not been released.
  bool Pressed() const { return pressed && interactable; }

  void Raycast(const PointerEvent& event, std::vector<HyperCasual::MultiPointerInputModule::RaycastResult>& results) override;
  int SortOrderPriority() const override { return 0; }

  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;

  // Adds the button to the module, or takes it out and makes the module forget its node.
  void AttachTo(HyperCasual::MultiPointerInputModule& module);
  void DetachFrom(HyperCasual::MultiPointerInputModule& module);

 private:
  bool pressed = false;
};

}  // namespace Velbo
