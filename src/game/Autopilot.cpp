#include "game/Autopilot.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/hazards/BladeMotion.h"
#include "game/terrain/RouteTerrain.h"

namespace {
// Half the depth of the man along the road.
constexpr float kBodyHalfDepth = 0.35f;
}  // namespace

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
    current = level;
    watchedParameter = level ? level->RoadParameter() : 0;
    stallTimer = 0;
    liftTimer = 0;
    return;
  }
  // The level found both when it started; searching its tree every frame cost more than steering.
  Player* player = level ? level->GetPlayer() : nullptr;
  const RouteTerrain* terrain = level ? level->terrain : nullptr;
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
  offset = Vector3::Dot(p - level->RoadCenter(), right);
  float sideSpeed = Vector3::Dot(player->CenterVelocity(), right);
  float lane = Lane(*level, p, offset);
  float side = std::clamp(-steerGain * (offset - lane) - steerDamping * sideSpeed, -maxSteer, maxSteer);
  float shorter = (float)std::max(1, std::min(screenWidth, screenHeight));

  if (!down) {
    pressPixels = {pressPoint.x * screenWidth, pressPoint.y * screenHeight};
    drag = Vector2::zero();
    lastPixels = pressPixels;
    Input::InjectPointer(pointerId, true, pressPixels);
    down = true;
    return;
  }
  drag = {side, forwardDrag};
  lastPixels = pressPixels + drag * shorter;
  Input::InjectPointer(pointerId, true, lastPixels);
}
