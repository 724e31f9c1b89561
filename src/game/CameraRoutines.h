#pragma once
// The driver's camera routines: each physics step, frame the player's man (a box around his
// smoothed position along the road) from a direction chosen by the camera version, and hand the
// result to the camera rig as its goal.
#include <vector>

#include "engine/Vector3.h"
#include "game/CameraSettings.h"

namespace Velbo {
class PhysicCameraController;
}
class Level;
class IPlayer;
class Node;

class CameraRoutines {
 public:
  // Screen margins of every routine, as fractions of the screen.
  static constexpr float kTopMargin = 0.1f, kBottomMargin = 0.2f, kLeftMargin = 0.1f, kRightMargin = 0.1f;

  CameraRoutines(const CameraSettings& settings, Velbo::PhysicCameraController& rig);

  void SetVersion(int cameraVersion) { version = cameraVersion; }
  int Version() const { return version; }
  // The level whose player is framed; none leaves the rig's goal alone. A level that goes must be
  // forgotten here (SetLevel(nullptr)) before it is destroyed.
  void SetLevel(const Level* value) {
    level = value;
    player = nullptr;
  }
  const Level* GetLevel() const { return level; }

  // Moves the rig's goal; a deltaTime of the largest finite float makes every smoothing jump to its
  // target (a level load).
  void UpdateCamera(float deltaTime);
  void UpdateCamera0(float deltaTime);
  void UpdateCamera5(float deltaTime);
  void UpdateCamera7(float deltaTime);
  void UpdateCamera10(float deltaTime, bool sideOnGoal, float proximityColliderRadius, float proximityAvoidance,
                      bool colliderSwitchEnabled, float collisionAngleOffset, float nearCollisionAngleOffset);
  void UpdateCamera28(float deltaTime, float proximityColliderRadius, float proximityAvoidance);

  Vector3 smoothedPlayerPosition;
  Vector3 smoothedCameraForward;
  float viewRadiusSmoothed = 0;

  // The points framed by the last update (for tests and debugging).
  const std::vector<Vector3>& Points() const { return points; }

  // A camera on a physical body under `parent`: a solid sphere that slides along the course, a
  // proximity trigger around it and gains that follow the man closely without overshooting.
  static Velbo::PhysicCameraController* CreateRig(Node& parent, int pixelWidth, int pixelHeight);

 private:
  // Road axes at the player, the rig's up hint, the smoothed position and the view box size.
  struct Frame {
    Vector3 forward, up, right;
    float radius;
    float pitch;
  };
  bool Begin(float deltaTime, bool useMassCenter, bool sideFactor, Frame& f);
  void AddBox(const Frame& f, float radius);
  void AddMassCenterColumn(float radius);
  float HeightTerm() const;
  Vector3 BlendToMove(Vector3 d) const;
  void SmoothAndFit(float deltaTime, Vector3 target);
  void Fit(Vector3 direction);

  const CameraSettings& settings;
  Velbo::PhysicCameraController& rig;
  const Level* level = nullptr;
  const IPlayer* player = nullptr;
  int version = 0;
  std::vector<Vector3> points;
};
