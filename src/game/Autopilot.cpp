#include "game/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "game/Enemy.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/hazards/BladeMotion.h"
#include "game/terrain/RouteTerrain.h"

namespace {
// Half the depth of the man along the road.
constexpr float kBodyHalfDepth = 0.35f;
// The man's body as the pace foresees it: a vertical segment from the feet to the head, given
// from his centre, and the radius round it, with some room to spare.
constexpr float kFeetBelowCentre = 0.9f;
constexpr float kHeadAboveCentre = 0.55f;
constexpr float kBodyRadius = 0.3f;
// Along the road his swinging legs and arms reach this far before and behind his centre.
constexpr float kStrideReach[] = {-0.3f, 0.0f, 0.3f, 0.5f};
// Steps of the foresight, and the drags tried, the plain one first, then ever further from it.
constexpr float kForesightStep = 0.05f;
constexpr float kPaceDrags[] = {0.0f, -0.25f, 0.25f, -0.5f, 0.5f, -0.75f};
// Walking speeds the foresight assumes at the plain pace, whatever was measured on a slope or in
// a stumble.
constexpr float kMinPlainSpeed = 1.4f;
constexpr float kMaxPlainSpeed = 2.5f;
// The speed he walks at with no drag, as assumed at a level's start and then measured: the along-road
// speed divided by the share the drag of the moment adds, smoothed over a few seconds, so that
// neither the stride's surges nor the lag of his speed behind a new drag swing the foresight.
constexpr float kStartPlainSpeed = 1.9f;
constexpr float kPlainSpeedRate = 0.5f;
// Each retry of a level walks it at another plain pace (added to the forward drag), as a player
// who was cut or fell tries it differently: the same walk would meet the same end.
constexpr float kRetryPaces[] = {0.0f, 0.25f, -0.25f, 0.4f, -0.15f};

// Distance from p to a box given by its centre, rotation and half extents.
float BoxDistance(Vector3 p, Vector3 centre, Quaternion rotation, Vector3 half) {
  Vector3 local = Quaternion::Inverse(rotation) * (p - centre);
  Vector3 out{std::max(0.0f, std::fabs(local.x) - half.x), std::max(0.0f, std::fabs(local.y) - half.y),
              std::max(0.0f, std::fabs(local.z) - half.z)};
  return out.Magnitude();
}
}  // namespace

float Autopilot::FirstBladeContact(const Level& level, Vector3 position, Vector3 forward, float speed,
                                   float seconds) const {
  float first = -1;
  for (const BladeMotion* b : level.Hazards().BladeMotions()) {
    if (b->mode == BladeMotion::Mode::Spin) continue;
    const Node* node = b->GetNode();
    float along = Vector3::Dot(node->Position() - position, forward);
    // Only a blade he has not yet passed and can reach in time.
    if (along < -1.0f || along > speed * seconds + 1.0f) continue;
    const Node* parent = node->Parent();
    Vector3 parentPosition = parent ? parent->Position() : Vector3::zero();
    Quaternion parentRotation = parent ? parent->Rotation() : Quaternion::identity();
    for (int i = 0; i < node->ChildCount(); ++i) {
      const Node* edge = node->Child(i);
      const BoxCollider* box = edge->GetComponent<BoxCollider>();
      if (!box) continue;
      Vector3 half = box->size * 0.5f;
      for (float t = 0; t <= seconds && (first < 0 || t < first); t += kForesightStep) {
        Vector3 localPosition;
        Quaternion localRotation;
        b->LocalPoseAt(t, localPosition, localRotation);
        Quaternion rotation = parentRotation * localRotation;
        Vector3 centre = parentPosition + parentRotation * localPosition +
                         rotation * (edge->localPosition + edge->localRotation * box->center);
        Quaternion boxRotation = rotation * edge->localRotation;
        Vector3 man = position + forward * (speed * t);
        for (float a : kStrideReach) {
          for (float h = -kFeetBelowCentre; h <= kHeadAboveCentre + 1e-3f && first != t;
               h += (kFeetBelowCentre + kHeadAboveCentre) / 5) {
            if (BoxDistance(man + forward * a + Vector3::up() * h, centre, boxRotation, half) < kBodyRadius) first = t;
          }
        }
      }
    }
  }
  return first;
}

float Autopilot::SpeedShare(float up) const { return 1 + paceGainPerDrag * up; }

float Autopilot::Pace(const Level& level, Vector3 position, float speed) {
  Vector3 forward = level.RoadPose() * Vector3::forward();
  float plain = std::clamp(speed, kMinPlainSpeed, kMaxPlainSpeed);
  auto contact = [&](float u) {
    return FirstBladeContact(level, position, forward, plain * SpeedShare(u), paceLookahead);
  };
  // A pace is kept while it stays clear, and for a while even when it does not: his stride needs
  // time to follow a new lean, and a pace changed every frame stumbles him.
  float kept = contact(pace);
  if (kept < 0 && pace == plainDrag) return pace;
  if (paceHeld < paceHoldSeconds && (kept < 0 || kept > paceHoldSeconds)) return pace;
  float best = pace, latest = kept;
  for (float d : kPaceDrags) {
    float u = plainDrag + d;
    if (u > maxPaceDrag || u < minPaceDrag) continue;
    float c = u == pace ? kept : contact(u);
    if (c < 0) {
      best = u;
      break;
    }
    // Met whatever he does: the drag that meets the bar latest leaves the most time to do better.
    if (latest >= 0 && c > latest) latest = c, best = u;
  }
  if (best != pace) paceHeld = 0;
  pace = best;
  return pace;
}

float Autopilot::Lane(const Level& level, Vector3 position, float currentOffset) const {
  Vector3 forward = level.RoadPose() * Vector3::forward();
  Vector3 right = level.RoadPose() * Vector3::right();
  for (const BladeMotion* b : level.Hazards().BladeMotions()) {
    if (b->mode != BladeMotion::Mode::Spin) continue;
    const Node* node = b->GetNode();
    // The arm's middle lies halfway along it: its reach is twice that distance from the hub.
    float reach = 0;
    for (int i = 0; i < node->ChildCount(); ++i) reach = std::max(reach, 2 * node->Child(i)->localPosition.Magnitude());
    Vector3 hub = node->Position() - position;
    float along = Vector3::Dot(hub, forward);
    if (along < -reach - kBodyHalfDepth || along > laneLookahead) continue;
    float hubOffset = currentOffset + Vector3::Dot(hub, right);
    float side = currentOffset >= hubOffset ? 1.0f : -1.0f;
    float edge = std::max(0.0f, level.RoadWidth() / 2 - laneEdgeMargin);
    return std::clamp(hubOffset + side * (reach + laneMargin), -edge, edge);
  }
  return 0;
}

float Autopilot::RivalLane(const Level& level, Vector3 position, float currentOffset, float lane) const {
  const Enemy* rival = level.GetEnemy();
  if (!rival || !rival->Alive()) return lane;
  Vector3 a = rival->CenterPosition() - position;
  float along = Vector3::Dot(a, level.RoadPose() * Vector3::forward());
  float rivalOffset = currentOffset + Vector3::Dot(a, level.RoadPose() * Vector3::right());
  if (along < -rivalBehind || along > rivalAhead || std::fabs(rivalOffset - lane) >= rivalClearance) return lane;
  float side = currentOffset >= rivalOffset ? 1.0f : -1.0f;
  float edge = std::max(0.0f, level.RoadWidth() / 2 - laneEdgeMargin);
  float clear = std::clamp(rivalOffset + side * rivalClearance, -edge, edge);
  // Against the road's edge there is no room on his side: the other side then.
  if (std::fabs(clear - rivalOffset) < rivalClearance * 0.5f)
    clear = std::clamp(rivalOffset - side * rivalClearance, -edge, edge);
  return clear;
}

void Autopilot::Release() {
  if (down) Input::InjectPointer(pointerId, false, lastPixels);
  down = false;
  drag = Vector2::zero();
}

void Autopilot::TapThroughScreen(int screenWidth, int screenHeight, float deltaTime) {
  // Forgetting the level makes the next Update start it afresh, with a new press.
  current = nullptr;
  if (down) {
    // The release of a tap comes a frame after its press; a finger held from the level goes up.
    Release();
    return;
  }
  screenTimer += deltaTime;
  if (screenTimer < screenTapSeconds) return;
  screenTimer = 0;
  lastPixels = {screenTapPoint.x * screenWidth, screenTapPoint.y * screenHeight};
  Input::InjectPointer(pointerId, true, lastPixels);
  down = true;
}

void Autopilot::Update(const Level* level, int screenWidth, int screenHeight) {
  Update(level, screenWidth, screenHeight, Time::DeltaTime());
}

void Autopilot::Lift(float seconds) {
  Release();
  liftTimer = seconds;
  stallTimer = 0;
}

void Autopilot::Update(const Level* level, int screenWidth, int screenHeight, float deltaTime) {
  if (level != current) {
    // A new level: lift the finger for a frame, as a person would between levels, and watch for
    // stalls from the new start, not from where the last level ended.
    Release();
    // The same level again after it was not cleared is a retry.
    bool retry = level && current && !currentCleared && level->GetNode()->Name() == currentName;
    tryIndex = retry ? tryIndex + 1 : 0;
    plainDrag = forwardDrag + kRetryPaces[tryIndex % std::size(kRetryPaces)];
    currentName = level ? level->GetNode()->Name() : std::string();
    currentCleared = false;
    current = level;
    watchedParameter = level ? level->RoadParameter() : 0;
    stallTimer = 0;
    liftTimer = 0;
    plainSpeed = kStartPlainSpeed;
    pace = plainDrag;
    paceHeld = 0;
    return;
  }
  // The level found both when it started; searching its tree every frame cost more than steering.
  Player* player = level ? level->GetPlayer() : nullptr;
  const RouteTerrain* terrain = level ? level->terrain : nullptr;
  currentCleared = level && level->Cleared();
  if (!player || !terrain || level->End() || !player->Alive()) {
    Release();
    return;
  }

  // The level finds the road at the man after every fixed step; asking the course again here cost
  // as much as the level's own search, and the man has moved at most one step since.
  Vector3 p = player->CenterPosition();
  float t = level->RoadParameter();
  if (liftTimer > 0) {
    liftTimer -= deltaTime;
    watchedParameter = t;
    return;
  }
  stallTimer += deltaTime;
  if (t - watchedParameter >= stallDistance) {
    watchedParameter = t;
    stallTimer = 0;
  } else if (down && stallTimer >= stallSeconds) {
    ++restarts;
    Lift(liftSeconds);
    return;
  }
  if (down && randomLiftsPerSecond > 0 &&
      std::uniform_real_distribution<float>(0, 1)(random) < randomLiftsPerSecond * deltaTime) {
    ++randomLifts;
    Lift(randomLiftSeconds);
    return;
  }
  Vector3 right = level->RoadPose() * Vector3::right();
  float speedNow = Vector3::Dot(player->CenterVelocity(), level->RoadPose() * Vector3::forward());
  plainSpeed += (speedNow / SpeedShare(drag.y) - plainSpeed) * std::min(1.0f, deltaTime * kPlainSpeedRate);
  offset = Vector3::Dot(p - level->RoadCenter(), right);
  float sideSpeed = Vector3::Dot(player->CenterVelocity(), right);
  float spinnerLane = Lane(*level, p, offset), lane = spinnerLane;
  // A spinning blade's lane comes first: the rival is stepped round only on the open road.
  if (lane == 0) lane = RivalLane(*level, p, offset, lane);
  float steer = spinnerLane != 0 ? laneMaxSteer : maxSteer;
  float side = std::clamp(-steerGain * (offset - lane) - steerDamping * sideSpeed, -steer, steer);
  float shorter = (float)std::max(1, std::min(screenWidth, screenHeight));

  if (!down) {
    pressPixels = {pressPoint.x * screenWidth, pressPoint.y * screenHeight};
    drag = Vector2::zero();
    lastPixels = pressPixels;
    Input::InjectPointer(pointerId, true, pressPixels);
    down = true;
    return;
  }
  float up = plainDrag;
  paceHeld += deltaTime;
  if (timeBlades) up = Pace(*level, p, plainSpeed);
  drag = {side, up};
  lastPixels = pressPixels + drag * shorter;
  Input::InjectPointer(pointerId, true, lastPixels);
}
