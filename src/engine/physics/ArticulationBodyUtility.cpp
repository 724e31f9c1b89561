/*
 * Clears, saves and restores the joint state of articulations, and moves a subtree to another
 * parent without losing its motion. GetState splits the reduced joint arrays into one record per
 * body plus a copy of the first six entries, and SetState writes them back by instance id. The
 * articulation form of Cut joins the two: it saves joint state and velocities, reparents while
 * root's node is inactive, then restores both. A null body or parent ends a call early with
 * nothing changed.
 */
#include "engine/physics/ArticulationBodyUtility.h"

#include <map>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/RigidBody.h"

void ArticulationBodyUtility::Reset(ArticulationBody* body) {
  if (!body) return;
  int n = body->DofCount();
  body->SetJointPosition(ArticulationBody::ReducedSpace(n));
  body->SetJointVelocity(ArticulationBody::ReducedSpace(n));
}

void ArticulationBodyUtility::ResetVelocity(ArticulationBody* body) {
  if (!body) return;
  body->SetJointVelocity(ArticulationBody::ReducedSpace(body->DofCount()));
}

void ArticulationBodyUtility::ResetBranch(ArticulationBody* body) {
  if (!body) return;
  Reset(body);
  // The subtree walk meets the body itself again.
  for (ArticulationBody* b : body->GetNode()->GetComponentsInChildren<ArticulationBody>()) Reset(b);
}

void ArticulationBodyUtility::ResetBranch(RigidBody*) {}

void ArticulationBodyUtility::ResetVelocityBranch(ArticulationBody* body) {
  if (!body) return;
  ResetVelocity(body);
  for (ArticulationBody* b : body->GetNode()->GetComponentsInChildren<ArticulationBody>()) ResetVelocity(b);
  // Joint velocities are relative to the parent, so zeroing them does not cover the body's own
  // linear and angular velocity; those are cleared here.
  body->SetVelocity(Vector3::zero());
  body->SetAngularVelocity(Vector3::zero());
}

void ArticulationBodyUtility::Cut(RigidBody*, RigidBody* cutRoot, Node* newParent) {
  // Rigid bodies here carry no joint components, so there is no joint to destroy.
  if (!cutRoot || !newParent) return;
  cutRoot->GetNode()->SetParent(newParent, true);
}

void ArticulationBodyUtility::Cut(ArticulationBody* root, ArticulationBody* cutRoot, Node* newParent) {
  if (!root || !cutRoot || !newParent) return;
  // Joint state and velocities have to be read before the node is switched off and the subtree
  // moved, because they describe the hierarchy as it stands now.
  State state = GetState(root);
  // Keyed by instance id, which still finds a body once it hangs under another parent.
  std::map<int, NodeVelocities> velocities;
  for (ArticulationBody* b : root->GetNode()->GetComponentsInChildren<ArticulationBody>())
    velocities[b->InstanceId()] = {b->Velocity(), b->AngularVelocity()};
  NodeVelocities rootVelocities{root->Velocity(), root->AngularVelocity()};
  Node* rootNode = root->GetNode();
  rootNode->SetActive(false);
  cutRoot->GetNode()->SetParent(newParent, true);
  rootNode->SetActive(true);
  // SetState reaches just the bodies still in root's articulation. A part that has left it gets
  // its velocities back in the loop below, but not its joint values.
  SetState(root, state);
  // Every body recorded gets its velocities back, the root last so that its own are exact.
  for (Node* top : {rootNode, cutRoot->GetNode()})
    for (ArticulationBody* b : top->GetComponentsInChildren<ArticulationBody>()) {
      auto it = velocities.find(b->InstanceId());
      // A body without a record keeps its current velocities. If newParent lies under root, both
      // walks meet the cut bodies and write the same values twice.
      if (it == velocities.end() || b == root) continue;
      b->SetVelocity(it->second.linear);
      b->SetAngularVelocity(it->second.angular);
    }
  root->SetVelocity(rootVelocities.linear);
  root->SetAngularVelocity(rootVelocities.angular);
}

ArticulationBodyUtility::State ArticulationBodyUtility::GetState(ArticulationBody* root) {
  State s;
  if (!root) return s;
  std::vector<float> positions, velocities, forces;
  std::vector<int> starts;
  root->GetJointPositions(positions);
  root->GetJointVelocities(velocities);
  root->GetJointForces(forces);
  root->GetDofStartIndices(starts);
  s.time = Time::RealtimeSinceStartup();
  for (ArticulationBody* b : root->GetNode()->GetComponentsInChildren<ArticulationBody>()) {
    NodeState n;
    n.gameObjectName = b->GetNode()->Name();
    n.instanceId = b->InstanceId();
    n.index = b->Index();
    n.dofStartIndex = b->DofStartIndex();
    int count = b->DofCount();
    // A body of another articulation, or one with a negative start index, still gets a record, but
    // with empty value lists.
    if (b->Root() != root->Root() || n.dofStartIndex < 0) count = 0;
    // A body with start index 6 and two degrees of freedom takes entries 6 and 7. The bound looks
    // at positions alone, so the three arrays must be equally long.
    for (int k = 0; k < count && n.dofStartIndex + k < (int)positions.size(); ++k) {
      n.positions.push_back(positions[n.dofStartIndex + k]);
      n.velocities.push_back(velocities[n.dofStartIndex + k]);
      n.forces.push_back(forces[n.dofStartIndex + k]);
    }
    s.nodes.push_back(std::move(n));
  }
  for (size_t k = 0; k < 6 && k < positions.size(); ++k) {
    s.rootJointPositions.push_back(positions[k]);
    s.rootJointVelocities.push_back(velocities[k]);
    s.rootJointForces.push_back(forces[k]);
  }
  return s;
}

void ArticulationBodyUtility::SetState(ArticulationBody* root, const State& state) {
  if (!root) return;
  std::vector<float> positions, velocities, forces;
  // Starting from the current arrays lets slots without a matching record keep their present
  // values.
  root->GetJointPositions(positions);
  root->GetJointVelocities(velocities);
  root->GetJointForces(forces);
  int written = 0;
  for (ArticulationBody* b : root->GetNode()->GetComponentsInChildren<ArticulationBody>()) {
    if (b->Root() != root->Root()) continue;
    for (const NodeState& n : state.nodes) {
      if (n.instanceId != b->InstanceId()) continue;
      int count = b->DofCount();
      if ((int)n.positions.size() != count) {
        Log::Warning("dofCount Mismatch! : " + n.gameObjectName);
        continue;
      }
      // The start index comes from the body, not from the record, since a cut can shift it: values
      // saved from slot 8 may belong in slot 6 now.
      int start = b->DofStartIndex();
      for (int k = 0; k < count && start + k < (int)positions.size(); ++k) {
        positions[start + k] = n.positions[k];
        velocities[start + k] = n.velocities[k];
        forces[start + k] = n.forces[k];
        ++written;
      }
    }
  }
  // These writes follow the per-body ones and replace them, so entries 0 to 5 end up as the root
  // lists have them.
  for (size_t k = 0; k < 6 && k < positions.size() && k < state.rootJointPositions.size(); ++k) {
    positions[k] = state.rootJointPositions[k];
    velocities[k] = state.rootJointVelocities[k];
    forces[k] = state.rootJointForces[k];
    ++written;
  }
  root->SetJointPositions(positions);
  root->SetJointVelocities(velocities);
  root->SetJointForces(forces);
  if (written != (int)positions.size())
    Log::Warning("all dof value not filled. " + std::to_string(written) + "/" + std::to_string(positions.size()));
}
