#pragma once
// Static helpers on articulation bodies: clearing joint state of a body or of a branch, moving a
// subtree to another parent while the articulation keeps its motion, and saving and restoring the
// reduced joint arrays of an articulation.
#include <string>
#include <vector>

#include "engine/Vector3.h"

class ArticulationBody;
class RigidBody;
class Node;

class ArticulationBodyUtility {
 public:
  struct NodeState {
    std::string gameObjectName;
    int instanceId = 0;
    int dofStartIndex = -2147483647 - 1;
    int index = -2147483647 - 1;
    std::vector<float> positions;
    std::vector<float> velocities;
    std::vector<float> forces;
  };
  struct State {
    std::vector<float> rootJointPositions;
    std::vector<float> rootJointVelocities;
    std::vector<float> rootJointForces;
    std::vector<NodeState> nodes;
    double time = 0;
  };
  struct NodeVelocities {
    Vector3 linear;
    Vector3 angular;
  };

  // Joint positions and velocities of the body's own degrees of freedom set to zero.
  static void Reset(ArticulationBody* body);
  // Joint velocities only.
  static void ResetVelocity(ArticulationBody* body);
  // Reset on the body and every articulation body in its subtree.
  static void ResetBranch(ArticulationBody* body);
  // Does nothing: a rigid body has no joint state.
  static void ResetBranch(RigidBody* body);
  // ResetVelocity on the body and its subtree, then the body's velocity and angular velocity zeroed.
  static void ResetVelocityBranch(ArticulationBody* body);

  // Moves cutRoot's node under newParent keeping its world pose, with the articulation of `root`
  // keeping its joint state and every body in root's subtree keeping its velocities.
  static void Cut(ArticulationBody* root, ArticulationBody* cutRoot, Node* newParent);
  // Destroys cutRoot's joint component, if any, and moves it under newParent keeping its world pose.
  static void Cut(RigidBody* root, RigidBody* cutRoot, Node* newParent);

  // The reduced arrays of root's articulation and one NodeState per articulation body in root's
  // subtree (active ones); the root lists get the first six entries.
  static State GetState(ArticulationBody* root);
  // Writes the stored values back by instance id (see the log texts in the implementation).
  static void SetState(ArticulationBody* root, const State& state);
};
