#pragma once
// One hit of a ray cast or sphere cast.
#include "engine/Vector3.h"

class Collider;
class RigidBody;
class ArticulationBody;

struct RaycastHit {
  Collider* collider = nullptr;
  // The body the collider belongs to (at most one of them), none for a static collider.
  RigidBody* rigidbody = nullptr;
  ArticulationBody* articulationBody = nullptr;
  // World point of the hit; for a sphere cast, the point where the sphere touches the collider.
  Vector3 point;
  // World surface normal at the hit, facing the caster.
  Vector3 normal;
  // Distance travelled along the cast's direction until the hit.
  float distance = 0;
  // Triangle of a triangle-mesh collider that was hit, -1 otherwise.
  int triangleIndex = -1;
};
