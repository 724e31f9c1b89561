#pragma once
// Shared internals of the physics components: conversions to Bullet types, the per-object record
// behind a collision object's user pointer, and the queue of components waiting to join a scene.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/physics/HullShape.h"

class Collider;
class Component;
class RigidBody;
class ArticulationBody;
class Articulation;
class PhysicsScene;
class Node;

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// What a collision object stands for. Compound objects list their colliders by child index.
struct PhysicsObjectInfo {
  PhysicsScene* scene = nullptr;
  std::vector<Collider*> colliders;
  RigidBody* rigidBody = nullptr;
  ArticulationBody* articulationBody = nullptr;
  Articulation* articulation = nullptr;
  int bodyIndex = -1;
  int layer = 0;
  bool trigger = false;
  // Velocities at the start of the current sub-step (centre of mass, world), for impact speeds.
  btVector3 preLinear{0, 0, 0};
  btVector3 preAngular{0, 0, 0};
  btVector3 preCom{0, 0, 0};

  Collider* ColliderAt(int childIndex) const {
    if (colliders.size() == 1) return colliders[0];
    if (childIndex >= 0 && childIndex < (int)colliders.size()) return colliders[childIndex];
    return colliders.empty() ? nullptr : colliders[0];
  }
  static PhysicsObjectInfo* Of(const btCollisionObject* o) {
    return o ? static_cast<PhysicsObjectInfo*>(o->getUserPointer()) : nullptr;
  }
};

// Components created but not yet placed in a scene; PhysicsScene::Sync places them once they sit on
// a node. One list per thread.
struct PhysicsPending {
  std::vector<Collider*> colliders;
  std::vector<RigidBody*> rigidBodies;
  std::vector<ArticulationBody*> articulationBodies;
  // Moves on whenever a body, a collider or a contact receiver is made or destroyed, or a body
  // collects its colliders anew: receivers and bodies found for contact reports before then are
  // looked up again.
  uint64_t generation = 1;
  static PhysicsPending& Get();
  static void Changed() { ++Get().generation; }
  bool Empty() const { return colliders.empty() && rigidBodies.empty() && articulationBodies.empty(); }
  template <class T>
  static void Remove(std::vector<T*>& v, T* item) {
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == item) {
        v.erase(v.begin() + (long)i);
        return;
      }
  }
};

btTransform ToBtTransform(Vector3 p, Quaternion q);
Matrix4x4 ToMatrix(const btTransform& t);
// Nearest ancestor (or own) body of a node: at most one of the two outputs is set.
void FindBody(const Node* node, RigidBody*& rigidBody, ArticulationBody*& articulationBody);

// A convex hull whose points can be filled again, so that a query that needs the hull of a
// collider now (Collider::ClosestPoint) can reuse one instead of allocating.
struct ReusableHull : HullShape {
  // Its points become `points` (repeats dropped) mapped by m, with the hull colliders' margin;
  // `seen` is scratch.
  void Fill(const std::vector<Vector3>& points, const Matrix4x4& m, std::vector<Vector3>& seen);
};

// The collision shapes of one body (or static collider): its solid colliders make one shape (a
// compound when there are several, or one sitting off the frame's origin); each trigger collider
// gets a separate object of its own.
struct BodyShapes {
  struct TriggerPart {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    btTransform local;
  };
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::vector<Collider*> solid;
  std::vector<TriggerPart> triggers;
  // Principal moments about the frame's axes through its origin (the centre of mass), for `mass`.
  btVector3 inertia{0, 0, 0};
  float friction = 1;
  float restitution = 0;

  // Colliders on bodyNode and on descendants without a body of their own (active and enabled).
  static void Collect(Node* bodyNode, std::vector<Collider*>& out);
  // frame: the body's world frame; holder: the body component recorded on each collider.
  void Build(Node* bodyNode, Component* holder, PhysicsScene* scene, const btTransform& frame, float mass);
  void Clear();
};
