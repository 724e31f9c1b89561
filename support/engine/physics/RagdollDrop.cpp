/*
 * Runs one seeded drop from start to finish: it builds a scene with a course and a ragdoll, sets
 * random joint angles, steps the physics and gathers the extremes into a Result. The node tree
 * lives only as long as the call, so an observer must not keep the ragdoll it is shown.
 */
#include "support/engine/physics/RagdollDrop.h"

#include <cmath>
#include <memory>
#include <random>

#include "engine/Node.h"
#include "engine/physics/Articulation.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsScene.h"
#include "support/engine/physics/TestCourse.h"
#include "support/engine/physics/TestRagdoll.h"

RagdollDrop::Result RagdollDrop::Run(unsigned seed, int steps, float dt,
                                     const std::function<void(int, const TestRagdoll&)>& observe, bool sleep) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1, 1);
  auto root = std::make_unique<Node>("World");
  auto* scene = root->AddComponent<PhysicsScene>();
  scene->sleepEnabled = sleep;
  TestCourse::Build(root.get(), 24, 24, 0.5f, 0.15f);
  Quaternion tilt = Quaternion::Euler(90 * u(rng), 180 * u(rng), 90 * u(rng));
  Vector3 start{u(rng), 3.4f, u(rng)};
  TestRagdoll man = TestRagdoll::Build(root.get(), start, tilt);
  for (ArticulationBody* b : man.bodies) {
    int n = b->DofCount();
    if (n == 0) continue;
    ArticulationBody::ReducedSpace q(n);
    const ArticulationBody::Limit* limits[3] = {&b->xLimit, &b->yLimit, &b->zLimit};
    for (int k = 0; k < n; ++k) {
      // t stays between 0.1 and 0.9, which keeps the joint off its stops. Limits are in degrees
      // and q in radians: a range of -20 to 60 allows -12 to 52 degrees.
      float t = 0.5f + 0.4f * u(rng);
      q[k] = (limits[k]->lower + t * (limits[k]->upper - limits[k]->lower)) * 0.0174532925f;
    }
    b->SetJointPosition(q);
  }
  Result r;
  for (int i = 0; i < steps; ++i) {
    scene->Step(dt);
    for (ArticulationBody* b : man.bodies) {
      Vector3 p = b->WorldCenterOfMass();
      // Once false, this stays false. Check it before the maxima, because fmax passes over a NaN
      // and leaves them looking normal.
      r.finite = r.finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
      r.maxDistance = std::fmax(r.maxDistance, std::hypot(p.x - start.x, p.z - start.z));
      r.maxDistance = std::fmax(r.maxDistance, std::fabs(p.y - start.y));
    }
    r.maxSpeed = std::fmax(r.maxSpeed, man.MaxSpeed());
    bool asleep = man.hips->GetArticulation() && man.hips->GetArticulation()->Asleep();
    // The time is taken only on the step where sleep begins, so r.asleep must still hold the
    // previous step's state here. Waking resets it to -1.
    if (asleep && !r.asleep) r.asleepAt = (i + 1) * dt;
    if (!asleep) r.asleepAt = -1;
    r.asleep = asleep;
    if (observe) observe(i, man);
  }
  r.finalEnergy = man.KineticEnergy();
  return r;
}
