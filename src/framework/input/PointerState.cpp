/*
 * Keeps pointer records that the game polls instead of handling events itself. OnDown and OnUp
 * change the down flag as events arrive; UpdatePositions, meant to run once a frame, shifts
 * current positions to previous ones and settles held-back or lost releases. Whichever call first
 * names an id creates its record, which then stays, so the sums have to skip pointers that are not
 * down.
 */
#include "framework/input/PointerState.h"

#include "engine/Time.h"
#include "framework/input/FullScreenInputHandler.h"

namespace Velbo::HyperCasual {

namespace {
Vector2 Normalize(Vector2 p) { return FullScreenInputHandler::NormalizePointer(p); }
}  // namespace

Vector2 PointerState::Pointer::NormalizedScreenPosition() const { return Normalize(screenPosition); }
Vector2 PointerState::Pointer::PrevNormalizedScreenPosition() const { return Normalize(prevScreenPosition); }
Vector2 PointerState::Pointer::DownNormalizedScreenPosition() const { return Normalize(downScreenPosition); }
Vector2 PointerState::Pointer::NormalizedScreenPositionDelta() const {
  return Normalize(screenPosition) - Normalize(prevScreenPosition);
}
Vector2 PointerState::Pointer::DownNormalizedScreenPositionDelta() const {
  return Normalize(screenPosition) - Normalize(downScreenPosition);
}

PointerState::Pointer* PointerState::Find(int pointerId) {
  for (Pointer& p : pointers)
    if (p.id == pointerId) return &p;
  return nullptr;
}

PointerState::Pointer& PointerState::FetchOrCreate(int pointerId) {
  if (Pointer* p = Find(pointerId)) return *p;
  return pointers.emplace_back(pointerId);
}

void PointerState::OnDown(int pointerId, Vector2 screenPosition) {
  Pointer& p = FetchOrCreate(pointerId);
  p.down = true;
  p.downTime = std::chrono::system_clock::now();
  p.downFrame = Time::FrameCount();
  p.releasePending = false;
  // With all three equal, both the frame delta and the drag start at zero.
  p.screenPosition = p.prevScreenPosition = p.downScreenPosition = screenPosition;
}

void PointerState::OnUp(int pointerId) {
  Pointer& p = FetchOrCreate(pointerId);
  // A press and release in frame 50 only set releasePending here; UpdatePositions in frame 51 then
  // clears both flags.
  if (p.down && p.downFrame == Time::FrameCount())
    p.releasePending = true;
  else
    p.down = false;
}

void PointerState::OnMove(int pointerId, Vector2 screenPosition) {
  Pointer& p = FetchOrCreate(pointerId);
  p.prevScreenPosition = p.screenPosition;
  p.screenPosition = screenPosition;
}

void PointerState::UpdatePositions(const FullScreenInputHandler& handler) {
  for (const auto& seen : handler.GetPointers()) OnMove(seen.Id(), seen.ScreenPosition());
  for (Pointer& p : pointers) {
    // Comparing frames keeps the press alive if this runs again in the frame of the press.
    if (p.releasePending && p.downFrame != Time::FrameCount()) p.down = p.releasePending = false;
    // A press whose release is held back is kept, whether or not the handler still has it.
    if (p.down && !p.releasePending && !handler.GetPointer(p.id)) p.down = false;
  }
}

bool PointerState::AnyDown() const {
  for (const Pointer& p : pointers)
    if (p.down) return true;
  return false;
}

// Movements add up and are not averaged: two pressed pointers that each moved (0.1, 0) give (0.2,
// 0).
Vector2 PointerState::NormalizedPointerDeltaSum() const {
  Vector2 sum;
  for (const Pointer& p : pointers)
    if (p.down) sum += p.NormalizedScreenPositionDelta();
  return sum;
}

Vector2 PointerState::DownNormalizedPointerDeltaSum() const {
  Vector2 sum;
  for (const Pointer& p : pointers)
    if (p.down) sum += p.DownNormalizedScreenPositionDelta();
  return sum;
}

void PointerState::ResetDownPointers() {
  for (Pointer& p : pointers)
    if (p.down) p.ResetDownPointer();
}

}  // namespace Velbo::HyperCasual
