#pragma once
// The frame's pointers for the game logic to poll: per pointer id its down flag and its current,
// previous and press positions, with the summed per-frame and since-press movement of the pressed
// ones. Fed by the receiver's pointer-down and pointer-up events and by the full-screen handler.
#include <deque>
#include <ranges>

#include "framework/input/IPointer.h"

namespace Velbo::HyperCasual {

class FullScreenInputHandler;

class PointerState {
 public:
  // One pointer id's state; created on first sight and never removed.
  class Pointer final : public IPointer {
   public:
    explicit Pointer(int id) : id(id) {}
    Vector2 ScreenPosition() const override { return screenPosition; }
    Vector2 NormalizedScreenPosition() const override;
    Vector2 PrevScreenPosition() const override { return prevScreenPosition; }
    Vector2 PrevNormalizedScreenPosition() const override;
    Vector2 DownScreenPosition() const override { return downScreenPosition; }
    Vector2 DownNormalizedScreenPosition() const override;
    Vector2 ScreenPositionDelta() const override { return screenPosition - prevScreenPosition; }
    Vector2 NormalizedScreenPositionDelta() const override;
    Vector2 DownScreenPositionDelta() const override { return screenPosition - downScreenPosition; }
    Vector2 DownNormalizedScreenPositionDelta() const override;
    bool Down() const override { return down; }
    int Id() const override { return id; }
    TimePoint DownTime() const override { return downTime; }
    void ResetDownPointer() override { downScreenPosition = screenPosition; }

   private:
    friend class PointerState;
    Vector2 screenPosition;
    Vector2 prevScreenPosition;
    Vector2 downScreenPosition;
    bool down = false;
    TimePoint downTime{};
    int id;
    // The frame of the last press, and a release that came in that same frame: it is held back
    // to the next frame, so that the game sees every press, however short.
    long downFrame = -1;
    bool releasePending = false;
  };

  // A press: the pointer is down from here, all its positions at `screenPosition`.
  void OnDown(int pointerId, Vector2 screenPosition);
  // A release: the pointer is up; its positions stay. A release in the frame of its press takes
  // effect at the next frame's UpdatePositions, so that a quick click is still seen down once.
  void OnUp(int pointerId);
  // A frame's position of one pointer, as UpdatePositions takes it from the handler: the previous
  // position becomes the one it had.
  void OnMove(int pointerId, Vector2 screenPosition);
  // Start of the frame: takes the positions of the pointers the handler saw, then releases the
  // pressed pointers that it no longer has (their up event was lost).
  void UpdatePositions(const FullScreenInputHandler& handler);

  bool AnyDown() const;
  // Sums over the pointers that are down; zero when none is.
  Vector2 NormalizedPointerDeltaSum() const;
  Vector2 DownNormalizedPointerDeltaSum() const;
  // Every pressed pointer's drag starts afresh from where it is.
  void ResetDownPointers();

  // All pointers, down or not, in first-seen order; a live view of the state.
  auto GetPointers() {
    return std::views::transform(pointers, [](Pointer& p) -> IPointer& { return p; });
  }
  auto GetPointers() const {
    return std::views::transform(pointers, [](const Pointer& p) -> const IPointer& { return p; });
  }

 private:
  Pointer& FetchOrCreate(int pointerId);
  Pointer* Find(int pointerId);

  // A deque keeps handed-out references valid as pointers are added.
  std::deque<Pointer> pointers;
};

}  // namespace Velbo::HyperCasual
