#pragma once
// The shop's colour picker: a sphere painted with every colour it can give (hue around its
// equator, lighter towards the top, darker towards the bottom) that the player turns by dragging,
// or taps to turn the tapped point to the front. The colour it gives is the one facing the camera
// (-z); a controller turns the body towards a tapped point, and a drag drops that goal.
#include <memory>
#include <optional>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Serialization.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "framework/PidControllerRotation.h"
#include "framework/PidSettings.h"

class MeshRenderer;
class Node;
class RigidBody;

class SphereColorPicker : public Component {
 public:
  Velbo::PidSettings pid{100, 10, 20};
  // Subdivision of the generated sphere mesh.
  int div = 16;
  // Angular acceleration per unit of pointer movement (normalised screen units) in one frame.
  float rotationK = 100;
  // Angular drag with the pointer up and down.
  float rotationDUp = 0.5f;
  float rotationDDown = 0.95f;
  // A frame's drag torque above this drops the tap's goal.
  float dragThreshold = 0.005f;
  MeshRenderer* meshFilter = nullptr;
  Node* sphereTransform = nullptr;
  RigidBody* body = nullptr;

  template <class V>
  void Fields(V& v) {
    v("pid", pid);
    v("div", div);
    v("rotationK", rotationK);
    v("rotationDUp", rotationDUp);
    v("rotationDDown", rotationDDown);
    v("dragThreshold", dragThreshold);
    v("meshFilter", meshFilter);
    v("sphereTransform", sphereTransform);
    v("body", body);
  }
  TW_FIELDS(SphereColorPicker)

  // The colour of a unit direction in the sphere's own frame: hue by the angle around y,
  // saturation by the distance from the y axis, lightness from 0 at the bottom to 1 at the top.
  static Color ColorOfDirection(Vector3 n);
  // The direction (not unit length in general) whose colour is closest to c: SetColor's inverse.
  static Vector3 DirectionOfColor(Color c);

  // Generates the painted sphere mesh and its controller.
  void ManualStart();
  // A frame: a drag (pointerDelta, normalised screen units) turns the sphere and drops the goal;
  // the torque is kept for the fixed steps until the next frame.
  void ManualUpdate(float deltaTime, Vector2 pointerDelta, bool pointerDown, const Node& cameraTransform);
  // A fixed step: the frame's drag torque plus the controller's pull towards the goal, as an
  // angular acceleration.
  void ManualFixedUpdate(float deltaTime);
  // Sets the goal that turns the sphere's point p (world) to face -z.
  void RotateTo(Vector3 pointOnSphere);
  // Turns the sphere at once so that the direction of c faces -z, and stops it.
  void SetColor(Color c);
  Color GetColor() const;
  // Moves the sphere (and its body) to a world point, at rest.
  void MoveTo(Vector3 position);
  bool HasGoal() const { return goal.has_value(); }

 private:
  Quaternion Orientation() const;

  std::optional<Quaternion> goal;
  std::unique_ptr<Velbo::PidControllerRotation> pidController;
  Vector3 dragTorque;
};
