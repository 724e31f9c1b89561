#pragma once
// Base of the collider components. A collider belongs to the nearest RigidBody or ArticulationBody
// on its node or an ancestor and moves with it; with none, it is static. Its shape follows the
// collider node's pose and scale relative to that body. Friction 1 and restitution 0 by default.
// Disabled colliders (enabled = false, or the node inactive) take no part in contacts or queries.
#include <memory>

#include "engine/Component.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Serialization.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/Vector3.h"

class btCollisionShape;
class RigidBody;
class ArticulationBody;

class Collider : public Component {
 public:
  // Trigger colliders report overlaps (ITriggerReceiver) and push nothing.
  bool isTrigger = false;
  float friction = 1;
  float restitution = 0;

  Collider();
  ~Collider() override;

  // The fields every collider type serialises before its own.
  template <class V>
  void ColliderFields(V& v) {
    v("isTrigger", isTrigger);
    v("friction", friction);
    v("restitution", restitution);
  }

  // The body this collider moves with, if any (at most one of the two is set).
  RigidBody* AttachedRigidbody() const;
  ArticulationBody* AttachedArticulationBody() const;

  // Enables or disables the collider; setting `enabled` directly takes effect at the next step.
  void SetEnabled(bool value);
  // Call after changing a field of the shape (size, radius, isTrigger, friction, ...) or moving a
  // static collider's node, so that the world sees the change before the next step or query.
  void MarkChanged();

  // False for a triangle mesh, which only a static collider can be.
  virtual bool IsConvex() const { return true; }
  // Nearest point of the collider's surface or interior to `position` (position itself when inside).
  Vector3 ClosestPoint(Vector3 position);

  // --- engine internals ---
  // Where a built shape sits in its holder's frame.
  struct ShapePose {
    Vector3 position;
    Quaternion rotation;
  };
  // Builds the Bullet shape for its holder's frame: colliderToFrame maps the collider's node space
  // (scale included) into that frame; the shape goes at `pose` in it. Null when the shape is empty.
  virtual std::unique_ptr<btCollisionShape> BuildShape(const Matrix4x4& colliderToFrame, ShapePose& pose) const = 0;
  // Volume of the shape at unit scale (for sharing a body's mass between its colliders).
  virtual float ApproximateVolume(const Matrix4x4& colliderToFrame) const;
  void OnActiveChanged(bool activeInHierarchy) override;
  void OnDestroy() override;

 private:
  friend class PhysicsScene::Internals;
  // The scene it is registered in and its record there (PhysicsScene::ColliderRecord), -1 when none.
  PhysicsScene* scene = nullptr;
  int record = -1;
};
