#pragma once
// Base of a scene that simulates in a physics world of its own (a PhysicsScene on its root node),
// stepped by its owner at a scale of its own, with screen ray casts into that world only.
#include <vector>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Serialization.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"

class MultiPhysicsScene : public Component {
 public:
  // Simulated seconds per driver second.
  float physicsTimeScale = 1;
  // Most hits one screen ray cast considers.
  int raycastResultCapacity = 8;

  template <class V>
  void Fields(V& v) {
    v("physicsTimeScale", physicsTimeScale);
    v("raycastResultCapacity", raycastResultCapacity);
  }
  TW_FIELDS(MultiPhysicsScene)

  virtual void ManualStart() {}
  virtual void OnFixedUpdate(float /*deltaTime*/) {}

  void SetPhysicsTimeScale(float value) { physicsTimeScale = value; }
  // Adds the scaled driver step to the time owed and runs one sub-step (contents' fixed update,
  // then the world's step) per whole fixed step owed.
  void ManualFixedUpdate(float deltaTime);
  float PhysicsTime() const { return physicsTime; }
  // The scene's own world: the PhysicsScene on this node or above it.
  PhysicsScene& Physics() const { return PhysicsScene::Of(GetNode()); }

  // The nearest T (the collider's own node or an ancestor) among the first raycastResultCapacity
  // hits of the camera's ray through the screen point (pixels, bottom-left origin); null when none.
  template <class T>
  T* Raycast(Vector3& hitPoint, Vector2 screenPosition, const Camera& camera,
             float maxDistance = PhysicsScene::kInfinity, uint32_t layerMask = PhysicsScene::kAllLayers) {
    hitPoint = Vector3::zero();
    int count = CastScreenRay(screenPosition, camera, maxDistance, layerMask);
    T* best = nullptr;
    float bestDistance = 0;
    for (int i = 0; i < count; ++i) {
      const RaycastHit& hit = raycastHits[i];
      T* owner = hit.collider ? GetOwner<T>(hit.collider->GetNode()) : nullptr;
      if (!owner || (best && !(hit.distance < bestDistance))) continue;
      best = owner;
      bestDistance = hit.distance;
      hitPoint = hit.point;
    }
    return best;
  }
  template <class T>
  T* Raycast(Vector2 screenPosition, const Camera& camera, float maxDistance = PhysicsScene::kInfinity,
             uint32_t layerMask = PhysicsScene::kAllLayers) {
    Vector3 ignored;
    return Raycast<T>(ignored, screenPosition, camera, maxDistance, layerMask);
  }

 private:
  // Fills raycastHits with at most raycastResultCapacity hits; returns how many.
  int CastScreenRay(Vector2 screenPosition, const Camera& camera, float maxDistance, uint32_t layerMask);

  float physicsTime = 0;
  std::vector<RaycastHit> raycastHits;
};
