#pragma once
// The narrow phase of a physics scene split by the kinds of bodies in each pair (the course, the
// men, their cut-off pieces, whole obstacles and obstacle pieces, blades): wall time and pair tests per
// kind, the hull points of the hulls meeting the course, and the course triangles each hull-course
// test is offered and passes on to the convex test. Installs itself as the scene's near callback
// while it lives.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

#include <array>

#include "engine/physics/HullCourseAlgorithm.h"

class PhysicsScene;

class PairCosts {
 public:
  enum Kind { kCourse, kMan, kManPiece, kObstacle, kObstaclePiece, kBlade, kOther, kKinds };

  explicit PairCosts(PhysicsScene& scene);
  ~PairCosts();
  PairCosts(const PairCosts&) = delete;
  PairCosts& operator=(const PairCosts&) = delete;

  // Counters per pair kind (those that cost at least 1% of the narrow phase), per fixed step.
  void Report(benchmark::State& state, long steps) const;

 private:
  struct Cost {
    double seconds = 0;
    long long tests = 0, hullPoints = 0;
    HullCourseAlgorithm::Tally triangles;
  };
  void Near(btBroadphasePair& pair, const btDispatcherInfo& info);
  static void Callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

  btCollisionDispatcher* dispatcher;
  btNearCallback previousCallback;
  std::array<std::array<Cost, kKinds>, kKinds> costs{};
  static thread_local PairCosts* active;
};
