/*
 * Turns the pointer module's hits and events into calls on the button's listener. Raycast offers
 * the button as a target while it is shown, the press events keep the `pressed` flag, and clicks
 * are filtered by state before they are passed on.
 */
#include "framework/ui/UiButton.h"

#include "engine/Node.h"

namespace Velbo {

std::unique_ptr<Node> UiButton::Create(const char* name, UiButton*& button) {
  auto node = std::make_unique<Node>(name);
  button = node->AddComponent<UiButton>();
  return node;
}

void UiButton::Raycast(const PointerEvent& event, std::vector<HyperCasual::MultiPointerInputModule::RaycastResult>& results) {
  if (!shown || !GetNode()) return;
  // `rect` is in window pixels from the top, so the event's bottom-left position is converted with
  // the current screen size first.
  if (!rect.Contains(UiLayout::FromScreen().FromInputPosition(event.position))) return;
  HyperCasual::MultiPointerInputModule::RaycastResult hit;
  hit.node = GetNode();
  hit.hitTester = this;
  hit.index = (int)results.size();
  hit.screenPosition = event.position;
  results.push_back(hit);
}

void UiButton::OnPointerDown(const PointerEvent&) { pressed = true; }
void UiButton::OnPointerUp(const PointerEvent&) { pressed = false; }

void UiButton::OnPointerClick(const PointerEvent&) {
  // The state is tested at the click, so a button hidden after the press does not fire.
  if (shown && interactable && listener) listener->OnButtonClick(*this);
}

void UiButton::OnBeginDrag(const PointerEvent& e) {
  if (listener) listener->OnButtonBeginDrag(*this, e);
}
void UiButton::OnEndDrag(const PointerEvent& e) {
  if (listener) listener->OnButtonEndDrag(*this, e);
}

void UiButton::AttachTo(HyperCasual::MultiPointerInputModule& module) { module.AddHitTester(this); }

void UiButton::DetachFrom(HyperCasual::MultiPointerInputModule& module) {
  module.RemoveHitTester(this);
  module.ForgetNode(GetNode());
}

}  // namespace Velbo
