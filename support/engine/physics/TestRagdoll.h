#pragma once
// A ten-body man built in code (hips base, head, thighs, lower legs, upper arms, forearms; capsules
// and a sphere, bodies along local y, about 55 kg) for physics tests, benchmarks and tools.
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

class Node;
class ArticulationBody;

class TestRagdoll {
 public:
  Node* root = nullptr;  // the hips node
  ArticulationBody* hips = nullptr;
  ArticulationBody* head = nullptr;
  ArticulationBody* thigh[2] = {nullptr, nullptr};
  ArticulationBody* lowerLeg[2] = {nullptr, nullptr};
  ArticulationBody* upperArm[2] = {nullptr, nullptr};
  ArticulationBody* forearm[2] = {nullptr, nullptr};
  std::vector<ArticulationBody*> bodies;  // hips first

  // Builds the man under `parent` with the hips at `position`, standing upright in `rotation`.
  static TestRagdoll Build(Node* parent, Vector3 position, Quaternion rotation = Quaternion::identity());
  // Highest body speed (centre-of-mass speed) of the man now.
  float MaxSpeed() const;
  float KineticEnergy() const;
};
