#pragma once
// A recording of bodies' trajectories, for tests that two set-ups move the same bodies bit for bit.
#include <vector>

#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"

namespace PhysicsTrajectory {
// Every body's position and rotation after each of `steps` fixed steps of the scene.
inline std::vector<float> Record(PhysicsScene& scene, const std::vector<RigidBody*>& bodies, int steps) {
  std::vector<float> poses;
  for (int i = 0; i < steps; ++i) {
    scene.Step(0.02f);
    for (RigidBody* b : bodies) {
      Vector3 p = b->Position();
      Quaternion q = b->Rotation();
      poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  }
  return poses;
}
// Body b's height after the last step of a recording of `bodies` bodies.
inline float LastY(const std::vector<float>& poses, size_t bodies, size_t b) {
  return poses[poses.size() - 7 * bodies + 7 * b + 1];
}
// Entries in which two recordings of the same length differ.
inline int Differing(const std::vector<float>& a, const std::vector<float>& b) {
  int differing = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
  return differing;
}
}  // namespace PhysicsTrajectory
