/*
 * Advances a separate physics world in fixed steps, and gathers the ray hits from which the
 * Raycast templates pick the nearest owner.
 */
#include "game/overlay/MultiPhysicsScene.h"

#include <algorithm>

#include "engine/Time.h"

void MultiPhysicsScene::ManualFixedUpdate(float deltaTime) {
  physicsTime += physicsTimeScale * deltaTime;
  float step = Time::FixedDeltaTime();
  // A zero step would never reduce the time owed, and the loop would not end.
  if (step <= 0) return;
  // The remainder is carried over: with 0.05 owed and a step of 0.02, two steps run and 0.01
  // stays.
  while (physicsTime >= step) {
    OnFixedUpdate(deltaTime);
    physicsTime -= step;
    Physics().Step(step);
  }
}

int MultiPhysicsScene::CastScreenRay(Vector2 screenPosition, const Camera& camera, float maxDistance,
                                     uint32_t layerMask) {
  int capacity = std::max(raycastResultCapacity, 0);
  if ((int)raycastHits.capacity() < capacity) raycastHits.reserve(capacity);
  Ray ray = camera.ScreenPointToRay(Vector3(screenPosition.x, screenPosition.y, 0));
  int count = Physics().RaycastAll(ray.origin, ray.direction, raycastHits, maxDistance, layerMask);
  count = std::min(count, capacity);
  raycastHits.resize(count);
  return count;
}
