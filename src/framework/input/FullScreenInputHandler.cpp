/*
 * Answers a hit test with one hit on the receiver and, in the same call, records the pointer's
 * position under the current frame number. ManualLateUpdate then drops the records with an older
 * number. It therefore has to run after the frame's hit tests, or it would drop pointers that are
 * still there.
 */
#include "framework/input/FullScreenInputHandler.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/input/Screen.h"

namespace Velbo::HyperCasual {

void FullScreenInputHandler::Raycast(const MultiPointerInputModule::PointerEvent& event,
                                     std::vector<MultiPointerInputModule::RaycastResult>& results) {
  Vector2 p = event.position;
  // The far edges are exclusive: on a screen 1080 pixels wide, x = 1079.5 is a hit and x = 1080 is
  // not.
  if (p.x < 0 || p.y < 0 || p.x >= (float)Screen::Width() || p.y >= (float)Screen::Height()) return;

  MultiPointerInputModule::RaycastResult hit;
  hit.node = receiver;
  hit.hitTester = this;
  hit.distance = distanceFromCamera;
  hit.index = (int)results.size();
  if (attachedCamera && attachedCamera->GetNode()) {
    const Node* cam = attachedCamera->GetNode();
    Vector3 forward = cam->Forward();
    hit.worldPosition = cam->Position() + forward * distanceFromCamera;
    hit.worldNormal = -forward;
  }
  hit.screenPosition = p;
  results.push_back(hit);

  screenPosition = p;
  auto it = std::find_if(pointers.begin(), pointers.end(), [&](const Pointer& q) { return q.id == event.pointerId; });
  if (it == pointers.end()) {
    pointers.emplace_back();
    it = pointers.end() - 1;
    it->id = event.pointerId;
  }
  it->screenPosition = p;
  it->frameCount = Time::FrameCount();
}

// Priority is compared before layer, depth and distance, so the lowest int puts this hit behind
// any tester with a higher one.
int FullScreenInputHandler::SortOrderPriority() const { return INT_MIN; }

void FullScreenInputHandler::ManualLateUpdate() {
  long frame = Time::FrameCount();
  stale.clear();
  for (const Pointer& p : pointers)
    if (p.frameCount < frame) stale.push_back(p.id);
  for (int id : stale) std::erase_if(pointers, [id](const Pointer& p) { return p.id == id; });
}

const FullScreenInputHandler::Pointer* FullScreenInputHandler::GetPointer(int id) const {
  for (const Pointer& p : pointers)
    if (p.id == id) return &p;
  return nullptr;
}

Vector2 FullScreenInputHandler::NormalizePointer(Vector2 p) {
  assert(std::min(Screen::Width(), Screen::Height()) > 0 && "the screen's size is set before pointers are read");
  // On a 1080 x 1920 screen the pixel (540, 1620) becomes (0.5, 1.5).
  return p / (float)std::min(Screen::Width(), Screen::Height());
}

}  // namespace Velbo::HyperCasual

TW_REGISTER_COMPONENT(Velbo::HyperCasual::FullScreenInputHandler)
