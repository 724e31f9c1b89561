/*
 * Times Bullet's narrow phase by standing in for the dispatcher's near callback. Each pair goes
 * from Callback to the active instance's Near, which sorts the two bodies into kinds, runs
 * Bullet's default callback under a clock and adds the result to one cell of costs. Report turns
 * the cells into counters. The dispatcher has to outlive the object, whose destructor writes to
 * it, and instances on one thread must not overlap, since they share one active pointer.
 */
#include "PairCosts.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <string>
#include <utility>

#include "engine/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/TriangleMeshCollider.h"
#include "game/ManPart.h"
#include "game/hazards/Blade.h"
#include "game/hazards/DynamicObstacle.h"

namespace {
// Indexed by Kind, so the order must follow the enum's.
const char* const kNames[] = {"course", "man", "man_piece", "obstacle", "obstacle_piece", "blade", "other"};

// Judges a body by its first collider alone, and the first match wins.
PairCosts::Kind KindOf(const btCollisionObject* o) {
  PhysicsObjectInfo* info = PhysicsObjectInfo::Of(o);
  Collider* c = info ? info->ColliderAt(0) : nullptr;
  if (!c) return PairCosts::kOther;
  if (dynamic_cast<TriangleMeshCollider*>(c)) return PairCosts::kCourse;
  const Node* node = c->GetNode();
  if (auto* p = GetOwner<ManPart>(node)) return p->CutLevel() > 0 ? PairCosts::kManPiece : PairCosts::kMan;
  // A kept piece keeps the cut level of the sphere it was; only an obstacle no cut has touched is whole.
  if (auto* d = GetOwner<DynamicObstacle>(node))
    return d->CutLevel() > 0 || d->CutCount() > 0 ? PairCosts::kObstaclePiece : PairCosts::kObstacle;
  if (GetOwner<Blade>(node)) return PairCosts::kBlade;
  return PairCosts::kOther;
}
}  // namespace

// Held per thread, so the callback has to run on the thread that constructed the object.
thread_local PairCosts* PairCosts::active = nullptr;

PairCosts::PairCosts(PhysicsScene& scene)
    : dispatcher(static_cast<btCollisionDispatcher*>(scene.World()->getDispatcher())),
      previousCallback(dispatcher->getNearCallback()) {
  active = this;
  dispatcher->setNearCallback(&PairCosts::Callback);
}

PairCosts::~PairCosts() {
  dispatcher->setNearCallback(previousCallback);
  active = nullptr;
}

// Installed only while a PairCosts is active (set before, restored before it is cleared).
void PairCosts::Callback(btBroadphasePair& pair, btCollisionDispatcher&, const btDispatcherInfo& info) {
  active->Near(pair, info);
}

void PairCosts::Near(btBroadphasePair& pair, const btDispatcherInfo& info) {
  auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  Kind k0 = KindOf(o0), k1 = KindOf(o1);
  // Puts the lower kind first, so an obstacle and the course land in costs[kCourse][kObstacle]
  // whichever way round they come. The objects swap too, which leaves the body meeting the course
  // in o1 for the hull count below.
  if (k0 > k1) {
    std::swap(k0, k1);
    std::swap(o0, o1);
  }
  Cost& cost = costs[k0][k1];
  HullCourseAlgorithm::Tally before = cost.triangles;
  HullCourseAlgorithm::tally = &cost.triangles;
  auto t0 = std::chrono::steady_clock::now();
  btCollisionDispatcher::defaultNearCallback(pair, *dispatcher, info);
  cost.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  HullCourseAlgorithm::tally = nullptr;
  ++cost.tests;
  // The pair count moves only if a hull-course test ran during this call, so other pairs add no
  // hull points.
  if (cost.triangles.pairs != before.pairs)
    if (auto* hull = dynamic_cast<const btConvexHullShape*>(o1->getCollisionShape())) cost.hullPoints += hull->getNumPoints();
}

void PairCosts::Report(benchmark::State& state, long steps) const {
  double total = 0;
  for (const auto& row : costs)
    for (const Cost& c : row) total += c.seconds;
  double n = steps > 0 ? (double)steps : 1.0;
  state.counters["narrow_us_per_step"] = total * 1e6 / n;
  for (int a = 0; a < kKinds; ++a)
    for (int b = a; b < kKinds; ++b) {
      const Cost& c = costs[a][b];
      // Cells under 1% still count in narrow_us_per_step, so the listed times can sum to less than
      // it.
      if (c.seconds < 0.01 * total) continue;
      std::string name = std::string(kNames[a]) + "_" + kNames[b];
      state.counters[name + "_us"] = c.seconds * 1e6 / n;
      state.counters[name + "_tests"] = (double)c.tests / n;
      // The figures below are averages per hull-course test, not per step, and need at least one
      // test to divide by.
      if (c.triangles.pairs == 0) continue;
      double pairs = (double)c.triangles.pairs;
      state.counters[name + "_hull_points"] = (double)c.hullPoints / pairs;
      state.counters[name + "_tri_offered"] = (double)c.triangles.offered / pairs;
      state.counters[name + "_tri_tested"] = (double)c.triangles.tested / pairs;
    }
}
