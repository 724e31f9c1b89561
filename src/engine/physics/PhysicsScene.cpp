#include "engine/physics/PhysicsScene.h"

// The scene's world: its set-up and tear-down, the scene a node belongs to, the layer matrix.
// Registration and rebuilds are in PhysicsSceneSync.cpp, the step in PhysicsSceneStep.cpp, contact
// reports in PhysicsSceneContacts.cpp, queries in PhysicsSceneQueries.cpp.
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

#include "engine/Node.h"
#include "engine/physics/Articulation.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CompoundAlgorithmPool.h"
#include "engine/physics/ContactReports.h"
#include "engine/physics/HullCourseAlgorithm.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsSceneInternals.h"
#include "engine/physics/ReservedMultiBodySolver.h"
#include "engine/physics/RigidBody.h"

namespace {
// Collision objects the island manager has room for from the start (the busy level of the level
// bench holds about 90 at its busiest).
constexpr int kIslandObjects = 1024;

// Bullet's dispatcher with room in its list of contact manifolds for a busy level from the start
// (it grows the list the first time more pairs touch than ever before).
struct ReservedDispatcher : btCollisionDispatcher {
  static constexpr int kManifolds = 2048;
  explicit ReservedDispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) { m_manifoldsPtr.reserve(kManifolds); }
};

// Broadphase filter: Bullet's group test plus the layer-collision matrix.
struct LayerFilter : public btOverlapFilterCallback {
  PhysicsScene* scene;
  explicit LayerFilter(PhysicsScene* s) : scene(s) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* i0 = PhysicsObjectInfo::Of(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* i1 = PhysicsObjectInfo::Of(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!i0 || !i1) return true;
    return (scene->LayerCollisionMask(i0->layer) >> (i1->layer & 31)) & 1u;
  }
};
}  // namespace

PhysicsScene::PhysicsScene()
    : rebuildLists(std::make_unique<RebuildLists>()),
      reports(std::make_unique<ContactReports>()),
      previousReports(std::make_unique<ContactReports>()),
      queryHull(std::make_unique<ReusableHull>()) {
  collisionCalls.reserve(2 * kReceiversReserved);
  triggerCalls.reserve(2 * kReceiversReserved);
  queryHull->Reserve(kQueryHullPoints);
  queryHullPoints.reserve(kQueryHullPoints);
  for (auto& m : layerMasks) m = kAllLayers;
  CreateWorld();
}

void PhysicsScene::CreateWorld() {
  configuration = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<ReservedDispatcher>(configuration.get());
  HullCourseAlgorithm::Register(*dispatcher);
  compoundAlgorithms = std::make_unique<CompoundAlgorithmPool>();
  compoundAlgorithms->Register(*dispatcher);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<ReservedMultiBodySolver>();
  world = std::make_unique<btMultiBodyDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
  // The island manager's table of collision objects, grown like the solver's arrays otherwise.
  world->getSimulationIslandManager()->getUnionFind().allocate(kIslandObjects);
  filter = std::make_unique<LayerFilter>(this);
  world->getPairCache()->setOverlapFilterCallback(filter.get());
  appliedGravity = gravity;
  appliedSleepEnabled = sleepEnabled;
  appliedSleepThreshold = sleepThreshold;
  appliedSleepTime = sleepTime;
  world->setGravity(ToBt(gravity));
  world->getSolverInfo().m_numIterations = solverIterations;
  // The multibody solver drops the split-impulse share of position recovery, which left joints
  // held past their limits (and deep contacts unresolved); recover positions in the main solve.
  world->getSolverInfo().m_splitImpulse = false;
  // One friction row per direction instead of the implicit cone: the cone's extra work was the
  // largest single cost of a man lying on the course.
  world->getSolverInfo().m_solverMode |= SOLVER_DISABLE_IMPLICIT_CONE_FRICTION;
}

PhysicsScene::~PhysicsScene() {
  // Bodies and colliders outlive the world only as plain components.
  articulations.clear();
  for (RigidBody* rb : rigidBodies) Internals::Detach(rb);
  for (Collider* c : colliders) Internals::Detach(c);
  for (ArticulationBody* b : articulationBodies) Internals::Detach(b);
  world.reset();
}

PhysicsScene& PhysicsScene::Default() {
  // Never destroyed: components may outlive static destruction order.
  static PhysicsScene* scene = new PhysicsScene();
  return *scene;
}

PhysicsScene& PhysicsScene::Of(const Node* node) {
  if (node)
    if (auto* s = node->GetComponentInParent<PhysicsScene>()) return *s;
  return Default();
}

void PhysicsScene::IgnoreLayerCollision(int a, int b, bool ignore) {
  a &= 31;
  b &= 31;
  if (ignore) {
    layerMasks[a] &= ~(1u << b);
    layerMasks[b] &= ~(1u << a);
  } else {
    layerMasks[a] |= 1u << b;
    layerMasks[b] |= 1u << a;
  }
}
bool PhysicsScene::GetIgnoreLayerCollision(int a, int b) const { return !((layerMasks[a & 31] >> (b & 31)) & 1u); }
