#include "game/hazards/CannonPillar.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/physics/RigidBody.h"

TW_REGISTER_COMPONENT(CannonPillar)

void CannonPillar::ManualStart() {
  for (TriggerReporter* reporter : triggerReporters)
    if (reporter) reporter->ManualStart(this);
  pidController.emplace(pid);
  time = std::numeric_limits<float>::max();
}

void CannonPillar::OnEnter(TriggerReporter* /*reporter*/, Collider* /*collider*/) { time = 0; }

void CannonPillar::ManualFixedUpdate(float deltaTime) {
  if (!body || !root || !pidController) return;
  Vector3 target = root->Position();
  // Starting at the largest float, the sum rounds back to it: an untriggered pillar stays down.
  time += deltaTime;
  if (time < onDuration) target += root->Up() * goalY;
  Vector3 accel = pidController->Update(body->Position(), target, deltaTime);
  body->AddForce(accel, ForceMode::Acceleration);
  // The pillar is a piston: it moves along its axis and never tips over, whatever it strikes.
  body->SetRotation(root->Rotation());
  body->SetAngularVelocity(Vector3::zero());
}
