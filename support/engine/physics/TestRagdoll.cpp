/*
 * Builds a jointed figure from nodes, articulation bodies and colliders, and measures how fast it
 * is moving. Build makes the hips the base and hangs the other parts on it through AddPart, with
 * each lower leg on its thigh and each forearm on its upper arm, so a part's position is local to
 * its parent. It then sets the joint limits and lists the bodies that MaxSpeed and KineticEnergy
 * walk through. The result holds plain pointers into the node tree and must not be used once that
 * tree is gone.
 */
#include "support/engine/physics/TestRagdoll.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

namespace {
using Limit = ArticulationBody::Limit;
Limit Range(float lower, float upper) { return {true, lower, upper}; }

ArticulationBody* AddPart(Node* parent, const std::string& name, Vector3 localPosition, float mass, float radius,
                          float length, ArticulationBody::JointType joint, Vector3 anchor) {
  Node* n = parent->AddChild(name);
  n->localPosition = localPosition;
  auto* b = n->AddComponent<ArticulationBody>();
  b->mass = mass;
  b->jointType = joint;
  b->anchorPosition = anchor;
  // Joint frame with z along the bone, so that twist turns about the bone.
  b->anchorRotation = Quaternion::FromToRotation(Vector3::forward(), Vector3::up());
  b->maxAngularVelocity = 62.831856f;
  // A length of 0 asks for a sphere, as the head does. Only capsules get the inertiaScale of 8.
  if (length > 0) {
    auto* c = n->AddComponent<CapsuleCollider>();
    c->radius = radius;
    c->height = length;
    c->direction = 1;
    b->inertiaScale = 8;
  } else {
    auto* s = n->AddComponent<SphereCollider>();
    s->radius = radius;
  }
  return b;
}
}  // namespace

TestRagdoll TestRagdoll::Build(Node* parent, Vector3 position, Quaternion rotation) {
  using J = ArticulationBody::JointType;
  TestRagdoll r;
  r.root = parent->AddChild("Hips");
  r.root->SetPosition(position);
  r.root->SetRotation(rotation);
  r.hips = r.root->AddComponent<ArticulationBody>();
  r.hips->mass = 14;
  r.hips->maxAngularVelocity = 62.831856f;
  auto* torso = r.root->AddComponent<CapsuleCollider>();
  torso->radius = 0.15f;
  torso->height = 0.5f;
  r.head = AddPart(r.root, "Head", {0, 0.42f, 0}, 5, 0.12f, 0, J::Spherical, {0, -0.16f, 0});
  r.head->xLimit = Range(-40, 40);
  r.head->yLimit = Range(-30, 30);
  r.head->zLimit = Range(-40, 40);
  for (int side = 0; side < 2; ++side) {
    float sx = side == 0 ? -1.0f : 1.0f;
    std::string s = side == 0 ? "L" : "R";
    // The anchor puts the joint at the bone's upper end: -0.53 + 0.225 = -0.305 in the hips'
    // frame. The lower leg, at -0.46 with its anchor at 0.235, joins at -0.225, just the lower end
    // of the 0.45 long thigh.
    r.thigh[side] = AddPart(r.root, "Thigh" + s, {0.1f * sx, -0.53f, 0}, 7, 0.07f, 0.45f, J::Spherical, {0, 0.225f, 0});
    // Forward swing is a negative turn about x (a positive one swings a bone backwards).
    r.thigh[side]->xLimit = Range(-110, 30);
    r.thigh[side]->yLimit = Range(-30, 30);
    r.thigh[side]->zLimit = Range(-20, 20);
    r.lowerLeg[side] = AddPart(r.thigh[side]->GetNode(), "LowerLeg" + s, {0, -0.46f, 0}, 3.5f, 0.055f, 0.47f,
                               J::Revolute, {0, 0.235f, 0});
    // Replaces the tilted joint frame from AddPart with the body's own axes. The range 0 to 140
    // folds the knee backwards only, while the elbow's -143 to 0 folds forwards only.
    r.lowerLeg[side]->anchorRotation = Quaternion::identity();
    r.lowerLeg[side]->xLimit = Range(0, 140);
    r.upperArm[side] = AddPart(r.root, "UpperArm" + s, {0.22f * sx, 0.05f, 0}, 5, 0.045f, 0.30f, J::Spherical,
                               {0, 0.15f, 0});
    r.upperArm[side]->xLimit = Range(-150, 50);
    r.upperArm[side]->yLimit = Range(-80, 80);
    r.upperArm[side]->zLimit = Range(-45, 45);
    r.forearm[side] = AddPart(r.upperArm[side]->GetNode(), "Forearm" + s, {0, -0.29f, 0}, 2.5f, 0.04f, 0.28f,
                              J::Revolute, {0, 0.14f, 0});
    r.forearm[side]->anchorRotation = Quaternion::identity();
    r.forearm[side]->xLimit = Range(-143, 0);
  }
  // Parents stand before their children in this list.
  r.bodies = {r.hips, r.head, r.thigh[0], r.lowerLeg[0], r.thigh[1], r.lowerLeg[1],
              r.upperArm[0], r.forearm[0], r.upperArm[1], r.forearm[1]};
  return r;
}

float TestRagdoll::MaxSpeed() const {
  // Without bodies the result stays 0.
  float m = 0;
  for (ArticulationBody* b : bodies) m = std::max(m, b->Velocity().Magnitude());
  return m;
}

float TestRagdoll::KineticEnergy() const {
  float e = 0;
  for (ArticulationBody* b : bodies) e += b->KineticEnergy();
  return e;
}
