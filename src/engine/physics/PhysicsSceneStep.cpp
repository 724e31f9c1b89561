// The fixed step: sub-steps of the world with the bodies' per-sub-step work, contacts gathered
// after each, poses written back, reports delivered.
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/physics/Articulation.h"
#include "engine/physics/ContactReports.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsSceneInternals.h"
#include "engine/physics/RigidBody.h"

void PhysicsScene::Step(float dt) {
  // A receiver may add, change or destroy components, but stepping from one would deliver reports
  // from inside the delivery.
  assert(!dispatching && !stepping);
  Internals::SyncPending();
  Internals::ValidateStructure(*this);
  Sync();
  float total = dt * timeScale;
  int n = std::max(1, subSteps);
  float h = total / (float)n;
  if (!(h > 0)) return;
  if (!(gravity == appliedGravity)) {
    world->setGravity(ToBt(gravity));
    appliedGravity = gravity;
    Internals::WakeAll(*this);
  }
  if (sleepEnabled != appliedSleepEnabled || sleepThreshold != appliedSleepThreshold || sleepTime != appliedSleepTime) {
    appliedSleepEnabled = sleepEnabled;
    appliedSleepThreshold = sleepThreshold;
    appliedSleepTime = sleepTime;
    for (auto& a : articulations) a->ApplySleepSettings();
  }
  world->getSolverInfo().m_numIterations = std::max(1, solverIterations);
  stepping = true;
  // The reports just delivered become the previous step's.
  std::swap(reports, previousReports);
  reports->Clear();
  for (RigidBody* rb : rigidBodies) Internals::BeginKinematic(rb);
  // Articulations Bullet simulated at some sub-step of this step; a sleeping one keeps its pose.
  moved.assign(articulations.size(), false);
  for (int k = 0; k < n; ++k) {
    for (RigidBody* rb : rigidBodies) Internals::PreSubStep(rb, (float)(k + 1) / (float)n);
    for (auto& a : articulations) {
      if (!a->multiBody || a->Asleep()) continue;
      a->SnapshotVelocities();
      a->ApplyPendingForces();
      a->ApplyJointFriction(h);
      a->SyncTriggers();
    }
    world->stepSimulation(h, 0, h);
    for (RigidBody* rb : rigidBodies) Internals::PostSubStep(rb);
    for (size_t i = 0; i < articulations.size(); ++i) {
      Articulation& a = *articulations[i];
      if (!a.multiBody || !a.AfterSubStep()) continue;
      moved[i] = true;
      a.ClampVelocities();
      a.InvalidateKinematics();
    }
    Internals::GatherContacts(*this);
  }
  for (RigidBody* rb : rigidBodies) Internals::EndStep(rb);
  for (size_t i = 0; i < articulations.size(); ++i) {
    Articulation& a = *articulations[i];
    if (!a.multiBody) continue;
    a.ClearPendingForces();
    if (moved[i])
      a.UpdateKinematics(true);
    else
      a.WriteNodes();
  }
  simulatedTime += total;
  stepping = false;
  Internals::Dispatch(*this);
}
