/*
 * Turns a sphere into a colour chooser: each direction from its centre stands for one colour, and
 * the direction that faces -z is the one picked. The mesh is painted with the same mapping that
 * reads the colour back, so what is seen matches what is returned. Frame updates collect the
 * pointer's drag as torque, and fixed steps spend it on the body together with the pull towards a
 * goal orientation. ManualStart must run first, since it creates the controller that follows a
 * goal.
 */
#include "game/overlay/SphereColorPicker.h"

#include <algorithm>
#include <cmath>

#include "engine/Color32.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "math/ColorUtility.h"
#include "mesh/MeshGenerator.h"

TW_REGISTER_COMPONENT(SphereColorPicker)

namespace {
constexpr float kTwoPi = 6.2831855f;
const Vector3 kFacing{0, 0, -1};

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
}  // namespace

// Expects a unit vector. The angle around y gives the hue, the distance from the y axis the
// saturation and the signed square of y the lightness: (0, 0, -1) gives hue 0.25, saturation 1 and
// lightness 0.5, while (0, 1, 0) gives white.
Color SphereColorPicker::ColorOfDirection(Vector3 n) {
  float s = std::min(1.0f, std::sqrt(n.x * n.x + n.z * n.z));
  float hue = s == 0 ? 0 : std::atan2(n.z, n.x) / kTwoPi + 0.5f;
  float lightness = 0.5f + 0.5f * Sign(n.y) * n.y * n.y;
  return ColorUtility::HslToRgb(std::clamp(hue, 0.0f, 1.0f), s, std::clamp(lightness, 0.0f, 1.0f));
}

// The square root undoes the squared height: lightness 0.75 gives y = 0.5 and a height of about
// 0.71. The result need not have unit length, so SetColor normalises it, and a pale but saturated
// colour may read back slightly changed.
Vector3 SphereColorPicker::DirectionOfColor(Color c) {
  float h, s, l;
  ColorUtility::RgbToHsl(h, s, l, c);
  float a = kTwoPi * (h - 0.5f);
  float y = 2 * l - 1;
  return {s * std::cos(a), Sign(y) * std::sqrt(std::abs(y)), s * std::sin(a)};
}

void SphereColorPicker::ManualStart() {
  if (meshFilter) {
    std::shared_ptr<Mesh> mesh = MeshGenerator::GenerateCubeBasedSphere("SphereColorPicker", {}, {}, div);
    // Each vertex carries the colour of its direction, so the sphere shows what it gives.
    std::vector<Color32> colors;
    colors.reserve(mesh->Vertices().size());
    for (Vector3 p : mesh->Vertices()) colors.push_back(Color32::FromColor(ColorOfDirection(p.Normalized())));
    mesh->SetColors(std::move(colors));
    meshFilter->SetMesh(mesh);
    if (meshFilter->SharedMaterials().empty()) {
      auto material = std::make_shared<Material>("Lit", "SphereColorPicker");
      material->SetColor("_BaseColor", Color::white());
      material->SetFloat("_Smoothness", 0.55f);
      meshFilter->SetSharedMaterial(material);
    }
  }
  if (body) {
    body->SetMaxAngularVelocity(0);
    body->SetUseGravity(false);
  }
  pidController = std::make_unique<Velbo::PidControllerRotation>(pid, Quaternion::identity());
  goal.reset();
  dragTorque = Vector3::zero();
}

Quaternion SphereColorPicker::Orientation() const {
  if (body) return body->Rotation();
  return sphereTransform ? sphereTransform->Rotation() : Quaternion::identity();
}

void SphereColorPicker::ManualUpdate(float, Vector2 pointerDelta, bool pointerDown, const Node&) {
  Vector3 t;
  if (pointerDown) {
    t = Vector3(rotationK * pointerDelta.y, -rotationK * pointerDelta.x, 0);
    // The threshold is compared with the scaled torque, not with pixels, so a resting finger
    // leaves a running turn to its goal alone.
    if (t.Magnitude() > dragThreshold) goal.reset();
    if (body) body->SetAngularDrag(rotationDDown);
  } else if (body) {
    body->SetAngularDrag(rotationDUp);
  }
  // Frames and fixed steps do not keep step: the frames' drags add up until the next step.
  dragTorque += t;
}

void SphereColorPicker::ManualFixedUpdate(float deltaTime) {
  Vector3 t = dragTorque;
  dragTorque = Vector3::zero();
  if (goal && pidController) t += pidController->Update(Orientation(), *goal, deltaTime, 1);
  if (body && !(t == Vector3::zero())) body->AddTorque(t, ForceMode::Acceleration);
}

void SphereColorPicker::RotateTo(Vector3 pointOnSphere) {
  Vector3 center = sphereTransform ? sphereTransform->Position() : Vector3::zero();
  // Turning the far side towards +z brings the tapped point to -z, where the colour is read. The
  // turn is in world space, so it multiplies the current orientation from the left.
  goal = Quaternion::FromToRotation(center - pointOnSphere, Vector3(0, 0, 1)) * Orientation();
  if (pidController) pidController->Reset();
}

void SphereColorPicker::SetColor(Color c) {
  Vector3 d = DirectionOfColor(c).Normalized();
  // A grey has no hue and no height: the front of the equator's first hue stands for it.
  if (d == Vector3::zero()) d = Vector3(-1, 0, 0);
  Quaternion q = Quaternion::FromToRotation(d, kFacing);
  // A leftover goal or unspent drag would turn the sphere off the new colour at the next fixed
  // step.
  goal.reset();
  dragTorque = Vector3::zero();
  if (body) {
    body->SetRotation(q);
    body->SetAngularVelocity(Vector3::zero());
  } else if (sphereTransform) {
    sphereTransform->SetRotation(q);
  }
}

// The inverse takes the facing direction into the sphere's own space, where the colours are
// painted.
Color SphereColorPicker::GetColor() const { return ColorOfDirection(Quaternion::Inverse(Orientation()) * kFacing); }

void SphereColorPicker::MoveTo(Vector3 position) {
  if (body) {
    body->SetPosition(position);
    body->SetVelocity(Vector3::zero());
  } else if (sphereTransform) {
    sphereTransform->SetPosition(position);
  }
}
