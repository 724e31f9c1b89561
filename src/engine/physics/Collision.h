#pragma once
// The contact report handed to ICollisionReceiver: one per pair of touching colliders per step,
// seen from the receiving side ("this"), with the first contact of the pair.
#include "engine/Vector3.h"

class Collider;
class Component;
class Node;
class RigidBody;
class ArticulationBody;

struct ContactPoint {
  Vector3 point;
  // Unit normal pointing from the other collider towards this one.
  Vector3 normal;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  // Signed distance between the surfaces at the contact (negative when they overlap).
  float separation = 0;
};

class Collision {
 public:
  // The other side: its collider and its body (at most one of the two; none when it is static).
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;
  ArticulationBody* articulationBody = nullptr;
  // This side's collider and body.
  Collider* thisCollider = nullptr;
  RigidBody* thisRigidbody = nullptr;
  ArticulationBody* thisArticulationBody = nullptr;
  // Velocity of the other side relative to this side at the first contact point, measured before
  // the solver resolved the contact (so it is the impact velocity on the step they met).
  Vector3 relativeVelocity;
  // Total normal impulse the solver applied to the pair during the step, along the normal.
  Vector3 impulse;
  // Contact points of the pair in the sub-step where it was first seen this step.
  int contactCount = 0;
  ContactPoint contact;

  // Only index 0 is kept (the reports carry the first contact only).
  const ContactPoint& GetContact(int /*index*/) const { return contact; }
  // The node of the other collider.
  Node* OtherNode() const;
};
