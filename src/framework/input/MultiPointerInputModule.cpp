/*
 * Drives all pointer events from one Update call per frame. Input's touches or mouse buttons
 * become PointerEvent records keyed by pointer id; each is given a hit, then goes through press,
 * release and drag handling, so the handlers read a current position. A press stores its target
 * nodes in the record, and later frames send up, drag and end events to those nodes, wherever the
 * pointer has gone since. Because these are plain Node pointers, ForgetNode must run before such a
 * node is destroyed.
 */
#include "framework/input/MultiPointerInputModule.h"

#include <algorithm>
#include <climits>

#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Node.h"
#include "engine/StableSort.h"
#include "engine/Time.h"
#include "engine/input/Input.h"

namespace Velbo::HyperCasual {

namespace {
using PointerEvent = MultiPointerInputModule::PointerEvent;
using Receiver = MultiPointerInputModule::IPointerReceiver;
using Handler = void (Receiver::*)(const PointerEvent&);

// The cast finds components that also implement the receiver interface. Inactive or disabled ones
// count as absent, so the search for a receiver goes on to the node's ancestors.
Receiver* ActiveReceiver(const std::unique_ptr<Component>& c) {
  auto* r = dynamic_cast<Receiver*>(c.get());
  return r && c->IsActiveAndEnabled() ? r : nullptr;
}

// Sends the event to every receiver on `node` itself. The receivers are listed before the first
// call, since one may add or remove components while it runs; a handful fit on the stack, so that
// the events of every frame need no heap. A receiver that throws ends only its own callback, as
// every engine callback does.
void Execute(Node* node, const PointerEvent& e, Handler handler) {
  if (!node) return;
  constexpr size_t kOnStack = 8;
  Receiver* onStack[kOnStack];
  std::vector<Receiver*> beyond;
  size_t count = 0;
  for (auto& c : node->Components()) {
    Receiver* r = ActiveReceiver(c);
    if (!r) continue;
    if (count < kOnStack) onStack[count] = r;
    else beyond.push_back(r);
    ++count;
  }
  for (size_t i = 0; i < count; ++i) {
    Receiver* r = i < kOnStack ? onStack[i] : beyond[i - kOnStack];
    try {
      (r->*handler)(e);
    } catch (const std::exception& ex) {
      Log::Exception(ex);
    } catch (...) {
      Log::Exception("unknown exception in a pointer receiver");
    }
  }
}

bool HasReceiver(const Node* node) {
  for (auto& c : node->Components())
    if (ActiveReceiver(c)) return true;
  return false;
}

// The node itself or its nearest ancestor that carries a receiver.
Node* FindReceiverNode(Node* node) {
  for (Node* n = node; n; n = n->Parent())
    if (HasReceiver(n)) return n;
  return nullptr;
}

// Returns the node that was served, or null when neither the node nor an ancestor has a receiver;
// ProcessPress keeps it as the pressed node.
Node* ExecuteHierarchy(Node* node, const PointerEvent& e, Handler handler) {
  Node* n = FindReceiverNode(node);
  Execute(n, e, handler);
  return n;
}

// Larger priority, layer, order and depth lie in front, but so does the smaller distance. A hit
// without a tester gets the lowest priority, and the index settles full ties in the order of
// adding.
bool InFront(const MultiPointerInputModule::RaycastResult& a, const MultiPointerInputModule::RaycastResult& b) {
  int pa = a.hitTester ? a.hitTester->SortOrderPriority() : INT_MIN;
  int pb = b.hitTester ? b.hitTester->SortOrderPriority() : INT_MIN;
  if (pa != pb) return pa > pb;
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  if (a.depth != b.depth) return a.depth > b.depth;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.index < b.index;
}
}  // namespace

// A release passes null, which moves the pressed node to lastPress, where the next press finds it
// for its click count. Setting the same node again leaves lastPress alone.
void MultiPointerInputModule::PointerEvent::SetPointerPress(Node* node) {
  if (pointerPress == node) return;
  lastPress = pointerPress;
  pointerPress = node;
}

bool MultiPointerInputModule::DefaultDesktopPlatform() {
#if defined(__ANDROID__)
  return false;
#else
  return true;
#endif
}

void MultiPointerInputModule::AddHitTester(IHitTester* tester) {
  if (tester && std::find(hitTesters.begin(), hitTesters.end(), tester) == hitTesters.end()) hitTesters.push_back(tester);
}

void MultiPointerInputModule::RemoveHitTester(IHitTester* tester) { std::erase(hitTesters, tester); }

void MultiPointerInputModule::ForgetNode(const Node* node) {
  auto forget = [node](PointerEvent& e) {
    for (Node** n : {&e.pointerPress, &e.lastPress, &e.rawPointerPress, &e.pointerDrag,
                     &e.pointerCurrentRaycast.node, &e.pointerPressRaycast.node})
      if (*n == node) *n = nullptr;
  };
  for (auto& [id, e] : pointerData) forget(*e);
  // The latest event can outlive its entry in pointerData, since touch entries are erased at
  // release, so it is cleared separately.
  if (inputPointerEvent) forget(*inputPointerEvent);
  if (focusedNode == node) focusedNode = nullptr;
}

const MultiPointerInputModule::PointerEvent* MultiPointerInputModule::GetPointerEvent(int pointerId) const {
  auto it = pointerData.find(pointerId);
  return it == pointerData.end() ? nullptr : it->second.get();
}

std::shared_ptr<MultiPointerInputModule::PointerEvent> MultiPointerInputModule::GetPointerData(int id, bool& created) {
  // The lookup inserts an empty pointer for an unknown id, and that emptiness tells a new pointer
  // from a known one.
  auto& slot = pointerData[id];
  created = !slot;
  if (created) {
    slot = std::make_shared<PointerEvent>();
    slot->pointerId = id;
  }
  return slot;
}

void MultiPointerInputModule::RaycastAll(const PointerEvent& event, std::vector<RaycastResult>& results) {
  results.clear();
  for (IHitTester* tester : hitTesters) tester->Raycast(event, results);
  StableSort(results.begin(), results.end(), InFront);
}

void MultiPointerInputModule::HitTest(PointerEvent& e) {
  RaycastAll(e, raycastResults);
  // With no hits the default result has a null node, so a hit from an earlier frame is not kept.
  e.pointerCurrentRaycast = raycastResults.empty() ? RaycastResult{} : raycastResults.front();
  raycastResults.clear();
}

bool MultiPointerInputModule::ProcessingAllowed() const { return !desktopPlatform || Input::HasFocus(); }

bool MultiPointerInputModule::IsModuleSupported() const { return Input::MousePresent() || Input::TouchSupported(); }

void MultiPointerInputModule::UpdateModule() {
  if (!ProcessingAllowed()) {
    // A drag must not outlive the focus: end it where the pointer last was.
    if (inputPointerEvent && inputPointerEvent->pointerDrag && inputPointerEvent->dragging)
      ProcessRelease(*inputPointerEvent);
    inputPointerEvent.reset();
    return;
  }
  lastMousePosition = mousePosition;
  mousePosition = Input::MousePosition();
}

void MultiPointerInputModule::ActivateModule() {
  if (!ProcessingAllowed()) return;
  mousePosition = lastMousePosition = Input::MousePosition();
  active = true;
}

void MultiPointerInputModule::Update() {
  if (!IsActiveAndEnabled()) return;
  UpdateModule();
  if (!IsModuleSupported()) {
    DeactivateModule();
    return;
  }
  // The only module: it becomes current as soon as it is supported and processes in that same
  // frame, so the press that made touch supported is not lost.
  if (!active) ActivateModule();
  // Without focus on a desktop, ActivateModule leaves the flag false, and processing waits for a
  // later frame.
  if (active) Process();
}

void MultiPointerInputModule::Process() {
  if (!ProcessingAllowed()) return;
  if (!ProcessTouches() && Input::MousePresent()) ProcessMouse();
}

bool MultiPointerInputModule::ProcessTouches() {
  bool any = false;
  for (int i = 0; i < Input::TouchCount(); ++i) {
    // A copy: a receiver may inject input while it runs.
    Input::Touch touch = Input::GetTouch(i);
    // Touchpad fingers steer the mouse; they are neither pointers nor a reason to ignore the mouse.
    if (touch.indirect) continue;
    any = true;
    bool created = false;
    auto e = GetPointerData(touch.fingerId, created);
    // A finger seen for the first time counts as pressed even when its phase is past Began.
    bool pressed = created || touch.phase == Input::TouchPhase::Began;
    bool released = touch.phase == Input::TouchPhase::Ended;
    e->delta = pressed ? Vector2::zero() : touch.position - e->position;
    e->position = touch.position;
    e->button = Button::Left;
    HitTest(*e);
    ProcessPress(e, pressed, released);
    // The local pointer and inputPointerEvent still hold the record, so it stays readable after
    // the erase; the finger id's next touch gets a new one.
    if (released) pointerData.erase(touch.fingerId);
    else ProcessDrag(*e);
  }
  return any;
}

void MultiPointerInputModule::ProcessMouse() {
  bool created = false;
  auto left = GetPointerData(kMouseLeftId, created);
  Vector2 position = Input::MousePosition();
  // Without this the first delta would be the whole distance from the origin.
  if (created) left->position = position;
  left->delta = position - left->position;
  left->position = position;
  left->scrollDelta = Input::MouseScrollDelta();
  left->button = Button::Left;
  HitTest(*left);
  // The other buttons share the left button's position and hit.
  auto right = GetPointerData(kMouseRightId, created);
  auto middle = GetPointerData(kMouseMiddleId, created);
  for (auto* other : {right.get(), middle.get()}) {
    other->position = left->position;
    other->delta = left->delta;
    other->scrollDelta = left->scrollDelta;
    other->pointerCurrentRaycast = left->pointerCurrentRaycast;
  }
  right->button = Button::Right;
  middle->button = Button::Middle;

  focusedNode = left->pointerCurrentRaycast.node;
  // The index is also Input's button number, so this order must match Input's.
  const std::shared_ptr<PointerEvent>* buttons[] = {&left, &right, &middle};
  for (int b = 0; b < Input::kMouseButtonCount; ++b) {
    ProcessPress(*buttons[b], Input::GetMouseButtonDown(b), Input::GetMouseButtonUp(b));
    ProcessDrag(**buttons[b]);
  }
  if (!Mathf::Approximately(left->scrollDelta.SqrMagnitude(), 0.0f))
    ExecuteHierarchy(left->pointerCurrentRaycast.node, *left, &Receiver::OnScroll);
}

// Both flags can be set in one frame. The press is then handled completely before the release, so
// a quick click gets its down, up and click events in order.
void MultiPointerInputModule::ProcessPress(const std::shared_ptr<PointerEvent>& event, bool pressed, bool released) {
  PointerEvent& e = *event;
  if (pressed) {
    e.eligibleForClick = true;
    e.delta = Vector2::zero();
    e.dragging = false;
    e.useDragThreshold = true;
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    Node* current = e.pointerCurrentRaycast.node;
    Node* newPressed = ExecuteHierarchy(current, e, &Receiver::OnPointerDown);
    double time = clock();
    // Compared before SetPointerPress, which overwrites lastPress. A node pressed and released at
    // 10.0 s and pressed again at 10.2 s has 0.2 s between presses, under 0.3, so clickCount
    // becomes 2; at 10.4 s it would be 1.
    if (newPressed == e.lastPress) {
      e.clickCount = time - e.clickTime < kClickInterval ? e.clickCount + 1 : 1;
    } else {
      e.clickCount = 1;
    }
    e.SetPointerPress(newPressed);
    e.rawPointerPress = current;
    e.clickTime = time;
    e.pointerDrag = FindReceiverNode(current);
    Execute(e.pointerDrag, e, &Receiver::OnInitializePotentialDrag);
    inputPointerEvent = event;
  }
  if (released) {
    ProcessRelease(e);
    inputPointerEvent = event;
  }
}

// Receivers see the up event first, then either a click or a drop, and the end of the drag last. A
// click needs the release to resolve to the pressed receiver node, so a drag that ends there gives
// a click and not a drop.
void MultiPointerInputModule::ProcessRelease(PointerEvent& e) {
  Node* current = e.pointerCurrentRaycast.node;
  Execute(e.pointerPress, e, &Receiver::OnPointerUp);
  if (e.pointerPress && e.pointerPress == FindReceiverNode(current) && e.eligibleForClick)
    Execute(e.pointerPress, e, &Receiver::OnPointerClick);
  else if (e.pointerDrag && e.dragging)
    ExecuteHierarchy(current, e, &Receiver::OnDrop);
  e.eligibleForClick = false;
  e.SetPointerPress(nullptr);
  e.rawPointerPress = nullptr;
  // pointerPress is already null when OnEndDrag runs, but dragging and pointerDrag are still set,
  // so the receiver can read them.
  if (e.pointerDrag && e.dragging) Execute(e.pointerDrag, e, &Receiver::OnEndDrag);
  e.dragging = false;
  e.pointerDrag = nullptr;
}

void MultiPointerInputModule::ProcessDrag(PointerEvent& e) {
  if (!e.IsPointerMoving() || !e.pointerDrag) return;
  // Squares save the root: with a threshold of 10, a move of (6, 8) gives 36 + 64 = 100 and just
  // starts the drag.
  if (!e.dragging && (!e.useDragThreshold || (e.pressPosition - e.position).SqrMagnitude() >= dragThreshold * dragThreshold)) {
    Execute(e.pointerDrag, e, &Receiver::OnBeginDrag);
    e.dragging = true;
  }
  if (e.dragging) Execute(e.pointerDrag, e, &Receiver::OnDrag);
}

}  // namespace Velbo::HyperCasual
