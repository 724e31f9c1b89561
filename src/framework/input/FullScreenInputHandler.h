#pragma once
// A hit tester behind every other one that reports a hit on one receiver node for any pointer on
// the screen, so that a press landing on no widget still reaches the game; it also remembers, per
// pointer id, the latest position and the frame in which the pointer was last hit-tested.
#include <span>
#include <vector>

#include "engine/Component.h"
#include "engine/Serialization.h"
#include "engine/render/Camera.h"
#include "engine/Vector2.h"
#include "framework/input/MultiPointerInputModule.h"

class Node;

namespace Velbo::HyperCasual {

class FullScreenInputHandler : public Component, public MultiPointerInputModule::IHitTester {
 public:
  // A pointer seen by the latest hit tests.
  class Pointer {
   public:
    Vector2 ScreenPosition() const { return screenPosition; }
    int Id() const { return id; }
    // The engine's frame counter at the pointer's latest hit test.
    long FrameCount() const { return frameCount; }

   private:
    friend class FullScreenInputHandler;
    Vector2 screenPosition;
    int id = 0;
    long frameCount = 0;
  };

  // The camera of the reported hits and the handler's event camera.
  Camera* attachedCamera = nullptr;
  // The node every hit names; its pointer receiver gets the presses no widget takes.
  Node* receiver = nullptr;
  // How far in front of the camera the reported hit lies.
  float distanceFromCamera = 0;

  template <class V>
  void Fields(V& v) {
    v("attachedCamera", attachedCamera);
    v("receiver", receiver);
    v("distanceFromCamera", distanceFromCamera);
  }
  TW_FIELDS(FullScreenInputHandler)

  // Hit test of one pointer: nothing for a pointer off the screen; otherwise one hit on
  // `receiver`, and the pointer is recorded with the current frame.
  void Raycast(const MultiPointerInputModule::PointerEvent& event,
               std::vector<MultiPointerInputModule::RaycastResult>& results) override;
  // Behind every other hit tester.
  int SortOrderPriority() const override;

  // After the frame: drops the pointers that were not hit-tested in this frame.
  void ManualLateUpdate();

  std::span<const Pointer> GetPointers() const { return pointers; }
  const Pointer* GetPointer(int id) const;

  // A pixel position divided by the shorter side of the screen, read afresh at every call: one unit
  // is the width of a portrait screen, and both axes have the same scale.
  static Vector2 NormalizePointer(Vector2 p);
  // Position of the latest hit test of any pointer.
  Vector2 ScreenPosition() const { return screenPosition; }
  Vector2 NormalizedScreenPosition() const { return NormalizePointer(screenPosition); }
  Camera* EventCamera() const { return attachedCamera; }

 private:
  Vector2 screenPosition;
  std::vector<Pointer> pointers;
  std::vector<int> stale;  // reused by ManualLateUpdate
};

}  // namespace Velbo::HyperCasual
