/*
 * Computes, on each update, a set of points to keep on screen and a direction to see them from,
 * and passes both to the rig through FitByMove. UpdateCamera picks a routine by version. Each
 * routine calls Begin first, because Begin fetches the player and empties the point list that the
 * other helpers rely on. It then adds its points, works out a pitch and ends in Fit, directly or
 * through SmoothAndFit. The smoothed position, direction and radius carry over between updates and
 * are shared by the versions that use them.
 */
#include "game/CameraRoutines.h"

#include <cfloat>
#include <cmath>

#include "engine/Mathf.h"
#include "engine/Node.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "framework/PhysicCameraController.h"
#include "game/Level.h"
#include "game/Player.h"

using Velbo::PhysicCameraController;

// Both arguments are kept as references, so they must outlive this object, and a changed setting
// takes effect on the next update.
CameraRoutines::CameraRoutines(const CameraSettings& settings_, PhysicCameraController& rig_)
    : settings(settings_), rig(rig_) {}

void CameraRoutines::UpdateCamera(float dt) {
  const CameraSettings& s = settings;
  switch (version) {
    case 5: UpdateCamera5(dt); break;
    case 7: UpdateCamera7(dt); break;
    // Versions 10 and 20 share one routine. Version 10 swings to the side after the goal and
    // passes a zero proximity radius, which leaves the rig's proximity avoidance as it is.
    case 10:
      UpdateCamera10(dt, true, 0, 0, true, s.angleXOffsetOnCollide5, s.angleXOffsetOnNearCollision5);
      break;
    case 20:
      UpdateCamera10(dt, false, s.proximityColliderRadius20, s.proximityAvoidance20, false,
                     s.angleXOffsetOnCollide20, s.angleXOffsetOnNearCollision20);
      break;
    case 28: UpdateCamera28(dt, s.proximityColliderRadius20, s.proximityAvoidance20); break;
    default: UpdateCamera0(dt); break;
  }
}

// Returns false without a level or player, before any smoothed value moves, so the caller must
// stop there and the rig keeps its last goal.
bool CameraRoutines::Begin(float dt, bool useMassCenter, bool sideFactor, Frame& f) {
  player = level ? level->GetPlayer() : nullptr;
  if (!player) return false;
  const CameraSettings& s = settings;
  Vector3 m = useMassCenter ? player->MassCenter() : player->CenterPosition();
  // The clamp stops a long step from overshooting: rate 8 at 0.02 s covers 0.16 of the remaining
  // distance, and a huge step covers exactly all of it.
  smoothedPlayerPosition += (m - smoothedPlayerPosition) * Mathf::Clamp01(s.positionSmoothing * dt);
  bool alive = player->Alive();
  f.radius = s.viewRadius;
  // The side and death factors multiply: with the default settings a dead player in side view gets
  // 1 * 2 * 2 = 4.
  if (s.sideView && sideFactor) f.radius *= s.viewRadiusSideMultiplier;
  if (!alive) f.radius *= s.deathViewRadiusFactor;
  Quaternion pose = level->RoadPose();
  f.forward = pose * Vector3::forward();
  f.up = pose * Vector3::up();
  f.right = pose * Vector3::right();
  rig.SetUpVectorHint(f.up);
  f.pitch = alive ? s.cameraAngleX : s.deathCameraAngleX;
  points.clear();
  return true;
}

// The box reaches r up and down but only r / 2 along the other axes, so r = 2 spans 4 in height
// and 2 in width and length.
void CameraRoutines::AddBox(const Frame& f, float r) {
  Vector3 c = smoothedPlayerPosition;
  points.insert(points.end(), {c, c + f.right * (r / 2), c - f.right * (r / 2), c + f.up * r, c - f.up * r,
                               c + f.forward * (r / 2), c - f.forward * (r / 2)});
}

// Uses the unsmoothed mass centre, so the man himself stays framed while the smoothed box lags
// behind a quick move.
void CameraRoutines::AddMassCenterColumn(float r) {
  Vector3 m = player->MassCenter();
  Vector3 up = level->RoadPose() * Vector3::up();
  points.insert(points.end(), {m, m - up * r, m + up * r});
}

float CameraRoutines::HeightTerm() const {
  Vector3 m = player->MassCenter();
  float g;
  // Over no ground the height becomes enormous, the exponential falls to 0 and the full
  // angleXMax10 is returned.
  if (!Level::TryGetGroundY(m, g, false)) g = -FLT_MAX;
  // The higher the man is above the ground, the closer the extra pitch comes to its largest value.
  double h = (double)m.y - settings.angleXOffsetCenterHeight5 - g;
  // With the defaults, a mass centre 2 above the ground gives h = 1 and 45 * (1 - 1/e), about 28
  // degrees. Below the centre height the term turns negative.
  return settings.angleXMax10 * (float)(1 - std::exp(-settings.angleXOffsetHeightFactor10 * h));
}

// A linear mix, not a rotation: 0.25 takes three quarters of d and one quarter of the last move.
// The result is not normalised and is shorter than a unit vector when the two unit directions
// differ.
Vector3 CameraRoutines::BlendToMove(Vector3 d) const {
  return d + (player->LastMoveForward() - d) * Mathf::Clamp01(settings.moveForwardBlend5);
}

void CameraRoutines::SmoothAndFit(float dt, Vector3 target) {
  smoothedCameraForward += (target - smoothedCameraForward) * Mathf::Clamp01(settings.viewSmoothing5 * dt);
  Fit(smoothedCameraForward);
}

void CameraRoutines::Fit(Vector3 direction) {
  rig.FitByMove(direction, kTopMargin, kBottomMargin, kLeftMargin, kRightMargin, points);
}

// The one routine that fits its direction unsmoothed; it leaves smoothedCameraForward untouched.
// Its side view looks along the world's right axis, not the road's.
void CameraRoutines::UpdateCamera0(float dt) {
  Frame f;
  if (!Begin(dt, false, false, f)) return;
  points.push_back(player->CenterPosition());
  AddBox(f, f.radius);
  Vector3 d = settings.sideView ? Vector3::right() : Quaternion::AngleAxis(f.pitch, f.right) * f.forward;
  Fit(d);
}

void CameraRoutines::UpdateCamera5(float dt) {
  Frame f;
  if (!Begin(dt, true, true, f)) return;
  points.push_back(player->MassCenter());
  AddBox(f, f.radius);
  float p = f.pitch;
  // A real contact takes precedence over a near one, so the two offsets never add up.
  if (rig.Colliding())
    p += settings.angleXOffsetOnCollide5;
  else if (rig.NearCollision())
    p += settings.angleXOffsetOnNearCollision5;
  float h = player->MassCenter().y - level->RoadCenter().y - settings.angleXOffsetCenterHeight5;
  // Only height above the road centre counts: 3 above it with a centre height of 1 adds 2 degrees,
  // while anything lower than 1 adds none.
  p += settings.angleXOffsetHeightFactor5 * std::fmax(0.0f, h);
  Vector3 d = Quaternion::AngleAxis(p, f.right) * f.forward;
  SmoothAndFit(dt, settings.sideView ? Vector3::right() : BlendToMove(d));
}

void CameraRoutines::UpdateCamera7(float dt) {
  Frame f;
  if (!Begin(dt, true, true, f)) return;
  AddBox(f, f.radius);
  AddMassCenterColumn(f.radius);
  float p = f.pitch;
  if (rig.Colliding())
    p += settings.angleXOffsetOnCollide5;
  else if (rig.NearCollision())
    p += settings.angleXOffsetOnNearCollision5;
  float h = player->MassCenter().y - level->RoadCenter().y - settings.angleXOffsetCenterHeight5;
  // Unlike version 5, being below the centre height also adds pitch: h = -2 adds 2 degrees here
  // and nothing there.
  p += settings.angleXOffsetHeightFactor5 * std::fabs(h);
  Vector3 d = Quaternion::AngleAxis(p, f.right) * f.forward;
  SmoothAndFit(dt, settings.sideView ? Vector3::right() : BlendToMove(d));
}

void CameraRoutines::UpdateCamera10(float dt, bool sideOnGoal, float proximityColliderRadius,
                                    float proximityAvoidance, bool colliderSwitchEnabled,
                                    float collisionAngleOffset, float nearCollisionAngleOffset) {
  // The rig is set up before Begin, so this happens even when there is no player to frame.
  if (!colliderSwitchEnabled) rig.SetColliderSwitchingThreshold(FLT_MAX, -FLT_MAX);
  if (proximityColliderRadius > 0) rig.SetProximityAvoidance(proximityColliderRadius, proximityAvoidance);
  Frame f;
  if (!Begin(dt, true, true, f)) return;
  AddBox(f, f.radius);
  AddMassCenterColumn(f.radius);
  // The extra point makes the fit take in some of the road ahead once the goal is reached.
  if (player->Goaled()) points.push_back(smoothedPlayerPosition + f.forward * settings.forwardDistanceOnGoal10);
  float p = f.pitch;
  if (rig.Colliding())
    p += collisionAngleOffset;
  else if (rig.NearCollision())
    p += nearCollisionAngleOffset;
  float angle = level->CameraAngleXOffset() + p + HeightTerm();
  // Once smoothedCameraForward leans to one side, the target on that side keeps it there while the
  // angle stays under 90 degrees, so the choice does not flip between steps. The move direction is
  // not blended in, as it would pull the view back along the road.
  if (sideOnGoal && player->Goaled()) {
    // After the goal the camera swings round to the side it already leans to.
    Vector3 target = Vector3::Dot(f.right, smoothedCameraForward) > 0
                         ? Quaternion::AngleAxis(-angle, f.forward) * f.right
                         : Quaternion::AngleAxis(angle, f.forward) * -f.right;
    SmoothAndFit(dt, target);
    return;
  }
  Quaternion pitch = Quaternion::AngleAxis(angle, f.right);
  SmoothAndFit(dt, BlendToMove(pitch * (pitch * f.forward)));
}

void CameraRoutines::UpdateCamera28(float dt, float proximityColliderRadius, float proximityAvoidance) {
  rig.SetColliderSwitchingThreshold(FLT_MAX, -FLT_MAX);
  if (proximityColliderRadius > 0) rig.SetProximityAvoidance(proximityColliderRadius, proximityAvoidance);
  Frame f;
  if (!Begin(dt, true, false, f)) return;
  const CameraSettings& s = settings;
  // The box grows with speed: by default a standing man gets 0.7 of the radius and one moving at 3
  // gets 3.7 times it.
  float r = f.radius * (s.velocityRadiusFactorBase28 + player->CenterVelocity().Magnitude() * s.velocityRadiusFactor28);
  // Zero means not yet set, so the first update takes the radius at once instead of growing from
  // nothing.
  if (viewRadiusSmoothed == 0)
    viewRadiusSmoothed = r;
  else
    viewRadiusSmoothed += (r - viewRadiusSmoothed) * Mathf::Clamp01(s.radiusSmoothing28 * dt);
  AddBox(f, viewRadiusSmoothed);
  AddMassCenterColumn(viewRadiusSmoothed);
  float angle = level->CameraAngleXOffset() + f.pitch + HeightTerm();
  SmoothAndFit(dt, BlendToMove(Quaternion::AngleAxis(angle, f.right) * f.forward));
}

PhysicCameraController* CameraRoutines::CreateRig(Node& parent, int pixelWidth, int pixelHeight) {
  Node* node = parent.AddChild("CameraRig");
  auto* body = node->AddComponent<RigidBody>();
  body->mass = 1;
  body->useGravity = false;
  body->drag = 0;
  body->angularDrag = 0;
  // A solid ball keeps the lens out of the course; the larger trigger senses it coming near.
  auto* ball = node->AddComponent<SphereCollider>();
  ball->radius = 0.3f;
  ball->friction = 0;
  auto* near = node->AddComponent<SphereCollider>();
  near->radius = 1.0f;
  near->isTrigger = true;
  auto* cam = node->AddComponent<Camera>();
  cam->fieldOfView = 60;
  // The near plane lies inside the solid ball of radius 0.3, so a surface the ball rests against
  // is not clipped away.
  cam->nearClipPlane = 0.1f;
  cam->farClipPlane = 500;
  cam->SetPixelSize(pixelWidth, pixelHeight);
  auto* rig = node->AddComponent<PhysicCameraController>();
  rig->rigidbody = body;
  rig->camera = cam;
  rig->collider = ball;
  rig->proximityCollider = near;
  // About critically damped at 6 rad/s: follows a walking man closely without swinging past him.
  rig->positionPid = {36, 0, 12};
  rig->rotationPid = {36, 0, 12};
  return rig;
}
