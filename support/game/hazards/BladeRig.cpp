/*
 * Builds a node with a kinematic box body and a Blade on it, and shifts it by setting its
 * position.
 */
#include "support/game/hazards/BladeRig.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/hazards/Blade.h"

BladeRig::BladeRig(Node* parent, Vector3 position, Quaternion rotation, Vector3 size, bool trigger) {
  node = parent->AddChild("Blade");
  node->SetPositionAndRotation(position, rotation);
  auto* body = node->AddComponent<RigidBody>();
  // Kinematic and without gravity, so that the blade stays where its pose is set.
  body->isKinematic = true;
  body->useGravity = false;
  auto* box = node->AddComponent<BoxCollider>();
  box->size = size;
  box->isTrigger = trigger;
  blade = node->AddComponent<Blade>();
}

void BladeRig::Move(Vector3 delta) { node->SetPosition(node->Position() + delta); }
