#pragma once
// One independent physics world (Bullet), stepped by hand. A node subtree whose top carries a
// PhysicsScene component simulates in that scene; every body and collider not under such a node
// lives in PhysicsScene::Default() (the level's world). Two scenes never touch each other.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Serialization.h"
#include "engine/Vector3.h"
#include "engine/physics/RaycastHit.h"

class btCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btMultiBodyConstraintSolver;
class btMultiBodyDynamicsWorld;
class btCollisionObject;
struct btOverlapFilterCallback;
class Collider;
class RigidBody;
class ArticulationBody;
struct ReusableHull;
class CompoundAlgorithmPool;
class Articulation;
class ContactReports;
class ICollisionReceiver;
class ITriggerReceiver;

class PhysicsScene : public Component {
  TW_FIELDS(PhysicsScene)

 public:
  template <class V>
  void Fields(V& v) {
    v("gravity", gravity);
    v("timeScale", timeScale);
    v("subSteps", subSteps);
    v("solverIterations", solverIterations);
    v("queriesHitTriggers", queriesHitTriggers);
    v("sleepEnabled", sleepEnabled);
    v("sleepThreshold", sleepThreshold);
    v("sleepTime", sleepTime);
  }

  // Casts "without length limit" use this distance.
  static constexpr float kInfinity = 1e5f;
  static constexpr uint32_t kAllLayers = 0xffffffffu;
  // Every layer except layer 2 (the layer that queries skip by default).
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
  enum class QueryTriggers { UseGlobal, Ignore, Collide };
  // Decides before any shape test whether a collider can be a hit; refused colliders are skipped.
  using ColliderFilter = bool (*)(const Collider&);

  Vector3 gravity{0, -9.81f, 0};
  // Multiplies the dt handed to Step.
  float timeScale = 1;
  // Bullet steps per Step; forces given with ForceMode::Force hold for all of them. Two 10 ms
  // steps keep the men's walk (their limbs' inertia is scaled for it) at half the cost of four.
  int subSteps = 2;
  int solverIterations = 10;
  // Whether queries with QueryTriggers::UseGlobal hit trigger colliders.
  bool queriesHitTriggers = true;
  // Articulations that lie still (the sum of squares of their root's linear and angular velocity
  // and of all joint velocities below sleepThreshold for sleepTime seconds) leave the simulation
  // until a force, impulse, velocity or pose set, a structural change or an awake body nearby
  // wakes them. Forces of zero do not wake.
  bool sleepEnabled = true;
  float sleepThreshold = 0.01f;
  float sleepTime = 1.0f;

  PhysicsScene();
  ~PhysicsScene() override;

  // The scene of bodies that are under no node carrying a PhysicsScene.
  static PhysicsScene& Default();
  // The scene a node's bodies and colliders belong to: its nearest ancestor's (or own) PhysicsScene
  // component, else Default().
  static PhysicsScene& Of(const Node* node);

  // Advances the world by dt × timeScale in `subSteps` equal Bullet steps, writes the bodies' poses
  // back to their nodes, then delivers the contact and trigger reports of the step.
  void Step(float dt);
  // Simulated seconds so far (sum of scaled dt).
  double SimulatedTime() const { return simulatedTime; }

  // Brings the world up to date with the scene graph now (new, changed, re-parented or deactivated
  // bodies and colliders; articulations rebuilt). Step and every query do this themselves; call it
  // only to see a raw SetParent before the next step.
  void Sync();

  // Nearest hit along the ray, false when nothing is hit. direction need not be unit length.
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
               uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every collider the ray hits (one hit per collider, its nearest), sorted by distance (ties keep
  // the world's order); returns the count. `hits` is cleared first.
  int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance = kInfinity,
                 uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal,
                 ColliderFilter filter = nullptr);
  // A sphere swept from origin along direction: every collider it touches on the way (one hit per
  // collider), sorted by distance. Colliders that already overlap the sphere at the start are
  // reported with distance 0.
  int SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& hits,
                    float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                  uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);

  // Layer-collision matrix: colliders on layers a and b do not collide when ignored (both orders).
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  // --- engine internals (used by the physics components) ---
  btMultiBodyDynamicsWorld* World() const { return world.get(); }
  uint32_t LayerCollisionMask(int layer) const { return layerMasks[layer & 31]; }
  class Internals;
  struct ColliderRecord;
  struct RigidBodyRecord;
  struct RebuildLists;

 private:
  void CreateWorld();

  // Outlives the world, whose pairs hand their compound algorithms back to it as they go.
  std::unique_ptr<CompoundAlgorithmPool> compoundAlgorithms;
  std::unique_ptr<btCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btMultiBodyConstraintSolver> solver;
  std::unique_ptr<btMultiBodyDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;
  uint32_t layerMasks[32];
  double simulatedTime = 0;
  Vector3 appliedGravity;
  bool appliedSleepEnabled = false;
  float appliedSleepThreshold = 0;
  float appliedSleepTime = 0;
  // Something changed since the last Sync (bodies, colliders, structure).
  bool dirty = true;
  bool structureDirty = true;
  bool stepping = false;
  bool dispatching = false;

  // Registered colliders in the order they joined (the order static colliders are rebuilt in).
  std::vector<Collider*> colliders;
  // Indexed by a collider's handle; freed slots are reused.
  std::vector<ColliderRecord> colliderRecords;
  std::vector<int> freeColliderRecords;
  std::vector<Collider*> dirtyStatic;
  std::vector<RigidBody*> rigidBodies;
  // Indexed by a rigid body's handle; freed slots are reused.
  std::vector<RigidBodyRecord> rigidBodyRecords;
  std::vector<int> freeRigidBodyRecords;
  std::vector<ArticulationBody*> articulationBodies;
  std::vector<std::unique_ptr<Articulation>> articulations;
  std::vector<bool> moved;
  // What a rebuild of the articulations plans with, kept for the next one.
  std::unique_ptr<RebuildLists> rebuildLists;
  // This step's contact reports and the previous step's (for enter and exit).
  std::unique_ptr<ContactReports> reports;
  std::unique_ptr<ContactReports> previousReports;
  // Receivers of the report being delivered, copied so that a receiver may add components.
  std::vector<ICollisionReceiver*> collisionCalls;
  std::vector<ITriggerReceiver*> triggerCalls;
  // Scratch lists of the queries, kept so that repeated queries do not allocate.
  std::vector<RaycastHit> queryHits;
  std::vector<RaycastHit> sweptHits;
  // The hull a closest-point query of a convex mesh collider fills, and its scratch, both with room
  // for this many points from the start.
  static constexpr int kQueryHullPoints = 512;
  std::unique_ptr<ReusableHull> queryHull;
  std::vector<Vector3> queryHullPoints;
};
