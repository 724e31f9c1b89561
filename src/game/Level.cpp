/*
 * Runs a level from start to end: ManualStart wires up player, goal and road, ManualFixedUpdate
 * steers the men, and ManualUpdate settles the outcome and brings the rival in. The road pose,
 * centre and progress cached by UpdateRoadPose link these steps, since steering, the fall check
 * and the stall watch read them. The end flag is set by the goal, a death, or the Force calls, and
 * the men go on being updated after it. PlaySe answers the men's sound requests, with the last
 * camera position as one possible listener.
 */
#include "game/Level.h"

#include <cfloat>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "framework/ISoundManager.h"
#include "framework/IVibrator.h"
#include "framework/input/PointerState.h"
#include "game/Enemy.h"
#include "game/Goal.h"
#include "game/Ground.h"
#include "game/Player.h"
#include "game/terrain/RouteTerrain.h"

TW_REGISTER_COMPONENT(Level)

Level::Level() : random(std::random_device{}()) {}
Level::~Level() = default;

void Level::ManualStart(StartOptions options) {
  soundManager = options.soundManager;
  manName = std::move(options.manName);
  enemyPrefab = std::move(options.enemyPrefab);
  enemyManName = std::move(options.enemyManName);
  vibrator = options.vibrator;
  variants = options.variants;

  player = GetNode()->GetComponentInChildren<Player>();
  if (player) player->ManualStart(this, manName, options.manColor);
  goal = GetNode()->GetComponentInChildren<Goal>();
  if (goal) goal->ManualStart();
  // A road set in the template's own fields wins over a search of the children.
  if (!terrain) terrain = GetNode()->GetComponentInChildren<RouteTerrain>();
  if (terrain) {
    terrain->ManualStart(false);
    // The player has to be started by now, because this warps him to the road.
    AdjustPlayerPosition(terrain->GetStartDirection());
  }
  // Progress was just set by placing the player, so the watch measures from the start point;
  // without a road or ground it is still 0.
  stallWatch.Reset(progress);
}

void Level::ChangeMan(const std::string& manName_, std::optional<Vector3> manColor) {
  manName = manName_;
  if (player) player->ChangeMan(this, manName, manColor);
}

// Dropping the height keeps a man upright on a sloping road: a forward of (0, -0.6, 0.8) becomes
// (0, 0, 1). A purely vertical forward would leave no direction to look in.
Quaternion Level::FlatLook(Vector3 forward) {
  forward.y = 0;
  return Quaternion::LookRotation(forward.Normalized(), Vector3::up());
}

void Level::AdjustPlayerPosition(Vector3 forward) {
  if (!player) return;
  Vector3 c = terrain->GetRoadCenter(startZOffset);
  float ground;
  // No ground below the start: the player keeps the place the template gives him.
  if (!TryGetGroundY({c.x, c.y + 100, c.z}, ground, true)) return;
  // The offset lets him drop in: with ground at 5 and the default offset of 2 he starts at height
  // 7.
  Vector3 start{c.x, ground + startYOffset, c.z};
  player->Warp(start, FlatLook(forward));
  // The first fixed step steers before it refreshes the road pose, so the pose must already fit
  // the start point.
  UpdateRoadPose(start);
}

// Takes all road values at the same parameter t, so that pose, centre, width and progress describe
// one point. Without a road they keep their last values.
void Level::UpdateRoadPose(Vector3 playerPos) {
  if (!terrain) return;
  float t = terrain->GetParameterizedPosition(playerPos);
  roadParameter = t;
  roadCenter = terrain->GetRoadCenter(t);
  roadPose = terrain->CalcInterpolatedPose(playerPos, t);
  progress = terrain->GetProgress(t);
  roadWidth = terrain->GetRoadWidth(t);
}

void Level::ManualFixedUpdate(float deltaTime, const Velbo::HyperCasual::PointerState& pointer,
                              float enemySpeedControlFactor) {
  if (!player) return;
  // The men steer by the road pose of the previous step.
  float h = CheckPositionalDeath(*player);
  player->ManualFixedUpdate(deltaTime, pointer, roadPose, roadCenter, h);
  if (enemy) {
    // When the rival does not check his own fall, he is handed the height worked out for the
    // player.
    if (variants.rivalChecksOwnFall) h = CheckPositionalDeath(*enemy);
    enemy->ManualFixedUpdate(deltaTime, roadPose, roadCenter, h, player, enemySpeedControlFactor);
  }
  UpdateRoadPose(player->CenterPosition());
  // A man wedged where he cannot walk on would keep the level from ever ending.
  if (!end && stallWatch.Update(deltaTime, pointer.AnyDown() && player->Alive(), progress)) {
    Log::Warning("Level: no progress for " + std::to_string((int)stallWatch.stallSeconds) +
                 " s of pressing; the level is failed.");
    // Failed as no crash, so the flag that PlayerCrashed reads stays false.
    ForceFail(false);
  }
}

// Exactly one fall rule is in force. Without fallDeath the goal's height goes to the man's own
// check; with it the check is done here and the returned height disables the man's own.
float Level::CheckPositionalDeath(IPlayer& person) {
  if (!variants.fallDeath) return goal ? goal->GetNode()->Position().y : -FLT_MAX;
  CheckPositionalDeath(person, variants.fallDeath->relativeHeight, variants.fallDeath->sphereCastRadius);
  return -FLT_MAX;
}

void Level::CheckPositionalDeath(IPlayer& person, float deathRelativeHeight, float sphereCastRadius) {
  if (!person.Alive()) return;
  Vector3 m = person.MassCenter();
  Vector3 v = person.CenterVelocity();
  // With the road centre at 10 and a relative height of -5, a man falls to his death below 5, if
  // he is moving down. The road centre is the one nearest the player, also when the rival is
  // checked.
  if (!(m.y < roadCenter.y + deathRelativeHeight && v.y < 0)) return;
  // The velocity serves as the cast direction; the test above has made sure that it is not zero.
  PhysicsScene::Default().SphereCastAll(m, sphereCastRadius, v, hits);
  for (const RaycastHit& hit : hits)
    if (hit.collider && GetOwner<Ground>(hit.collider->GetNode())) return;
  person.Die(Man::CauseOfDeath::Fall);
}

bool Level::TryGetGroundY(Vector3 p, float& yOut, bool excludeGoal) {
  // Static, so it cannot share the level's buffer; the camera probes every step, so one buffer per
  // thread is kept and reused.
  thread_local std::vector<RaycastHit> found;
  PhysicsScene::Default().RaycastAll(p, Vector3::down(), found, PhysicsScene::kInfinity,
                                     PhysicsScene::kDefaultRaycastLayers, PhysicsScene::QueryTriggers::UseGlobal,
                                     [](const Collider& c) { return GetOwner<Ground>(c.GetNode()) != nullptr; });
  // The hits come sorted by distance, ties in the world's order, and all belong to a Ground: the
  // first one that is not left out is the answer.
  for (const RaycastHit& hit : found) {
    // The finish can belong to a Ground too, and men are not to be placed on top of it.
    if (excludeGoal && GetOwner<Goal>(hit.collider->GetNode())) continue;
    yOut = hit.point.y;
    return true;
  }
  yOut = -FLT_MAX;
  return false;
}

void Level::ManualUpdate(float deltaTime, const Node* cameraTransform) {
  // Kept for PlaySe, which may be called when no camera is at hand; a null camera leaves the last
  // position in place.
  if (cameraTransform) lastCameraPosition = cameraTransform->Position();
  if (player) {
    player->ManualUpdate(deltaTime);
    if (!end) {
      // The goal is tested before death, so a man who reaches it and dies in the same frame has
      // cleared the level. Once end is set, the result is not judged again here.
      if (player->Goaled()) {
        end = true;
        cleared = true;
        if (goal) goal->OnGoal(variants.levelCompleteVersion);
      } else if (!player->Alive()) {
        end = true;
      }
    }
    TrySpornEnemy(deltaTime);
    if (enemy) enemy->ManualUpdate(deltaTime);
  }
  if (goal) goal->ManualUpdate(deltaTime);
}

void Level::TrySpornEnemy(float deltaTime) {
  if (enemyPrefab && !enemyManName.empty() && variants.rivalSpawns) TrySpornEnemy11(deltaTime);
}

// Removes a dead rival and drops in his successor within the same call. One who died other than by
// a crash is replaced at once.
void Level::TrySpornEnemy11(float deltaTime) {
  bool replacing = false;
  if (enemy && !enemy->Alive()) {
    if (enemy->Crashed()) {
      // A crashed rival lies where he fell for a while before a new one drops in.
      enemyDeathTimer += deltaTime;
      if (enemyDeathTimer >= 3) replacing = true;
    } else {
      replacing = true;
    }
    if (replacing) {
      Node::Destroy(enemy->GetNode());
      enemy = nullptr;
    }
  }
  if (enemy || !terrain) return;

  enemy = MakeEnemy();
  if (!enemy) {
    // A rival that cannot be made would be tried again every frame: this level goes without one.
    enemyPrefab.reset();
    return;
  }
  // A first rival appears 3 along the road and 2 up, a replacement 10 along and 10 up.
  float z = replacing ? 10.0f : 3.0f;
  float y = replacing ? 10.0f : 2.0f;
  // The two draws are separate statements, so their order is fixed and a seeded run repeats.
  float r1 = Random01();
  float r2 = Random01();
  float s = r1 - 0.5f >= 0 ? 1.0f : -1.0f;
  // Puts him a quarter to half of z to one side, never on the centre line. For z = 10, r1 = 0.3
  // and r2 = 0.6, s is -1 and x is -10 * (0.25 + 0.15) = -4.
  float x = z * s * (0.25f + 0.25f * r2);
  AdjustEnemyPosition(terrain->GetStartDirection(), *enemy, {x, y, z});
  // The next crashed rival gets his full three seconds again.
  enemyDeathTimer = 0;
}

Enemy* Level::MakeEnemy() {
  Node* node = nullptr;
  Enemy* made = nullptr;
  try {
    node = Instantiate(*enemyPrefab, GetNode());
    made = node ? node->GetComponent<Enemy>() : nullptr;
    if (!made) {
      Log::Error("Level: the rival template has no Enemy at its root.");
    } else {
      // Counted before the start, so a rival whose man cannot be made counts as well.
      ++enemiesSpawned;
      made->ManualStart(this, enemyManName);
      if (!made->GetMan()) {
        Log::Error("Level: no rival, his man " + enemyManName + " cannot be made.");
        made = nullptr;
      }
    }
  } catch (const std::exception& e) {
    Log::Exception(e);
    made = nullptr;
  }
  // Each failure above leaves made null, and a node already built must not stay in the level half
  // started.
  if (!made && node) Node::Destroy(node);
  return made;
}

void Level::AdjustEnemyPosition(Vector3 forward, Enemy& newEnemy, Vector3 offset) {
  // offset.z runs along the course parameter, not the world's z axis: a player at 40 and an offset
  // of 3 give 43. offset.x is then laid off along the road's own right.
  float t = terrain->GetParameterizedPosition(player->CenterPosition()) + offset.z;
  Vector3 c = terrain->GetRoadCenter(t);
  Vector3 right = terrain->CalcInterpolatedPose(c, t) * Vector3::right();
  Vector3 p = c + right * offset.x;
  float ground;
  // Beside the road there may be no ground; the player's height then stands in for it.
  if (!TryGetGroundY({p.x, p.y + 100, p.z}, ground, true)) ground = player->CenterPosition().y;
  newEnemy.Warp({p.x, ground + offset.y, p.z}, FlatLook(forward));
}

float Level::Random01() { return std::uniform_real_distribution<float>(0, 1)(random); }

void Level::PlaySe(Man* emitter, const std::string& name, float baseVolume, float pitch, Vector3 position,
                   bool listenerIsCamera, Vibration vibration) {
  float volume = baseVolume;
  // Here the volume ignores distance, and for another man the return skips the vibration as well.
  if (variants.onlyPlayerHeard) {
    // Only the player's own man is heard.
    if (!IsMine(emitter)) return;
  } else {
    Vector3 listener = listenerIsCamera ? lastCameraPosition : (player ? player->CenterPosition() : Vector3::zero());
    float d2 = (listener - position).SqrMagnitude();
    float ratio = d2 > 0 ? 3.0f / d2 : 3.0f;
    // Adds the falloff in decibels: at a squared distance of 300 the ratio is 0.01, which takes
    // off 20. Up to a squared distance of 3 the sum is capped at zero, so nearness never makes a
    // sound louder than its base volume.
    volume += std::fmin(0.0f, 10.0f * std::log10(ratio));
    if (variants.pitchFallsWithDistance) {
      float d = std::sqrt(d2);
      // Within a distance of 3 the pitch is unchanged; at 24 the cube root of 3/24 halves it.
      float p = d > 0 ? std::fmin(1.0f, std::pow(3.0f / d, 0.333f)) : 1.0f;
      pitch *= p;
    }
  }
  if (soundManager) soundManager->PlaySe(name, volume, false, true, pitch, 0, false);
  // Vibration depends on neither distance nor volume, and works without a sound manager.
  if (variants.vibration && vibrator) {
    if (vibration == Vibration::Strong)
      vibrator->VibrateStrong();
    else if (vibration == Vibration::Weak)
      vibrator->VibrateWeak();
  }
}

bool Level::IsMine(const Man* man) const { return man && player && player->GetMan() == man; }

// Does not look at end, so it also turns a level already lost into a cleared one.
void Level::ForceClear() {
  end = true;
  cleared = true;
}

void Level::ForceFail(bool crashed) {
  // A level that has already ended keeps its result, so a late failure cannot undo a clear.
  if (end) return;
  end = true;
  forcedCrash = crashed;
}

bool Level::PlayerCrashed() const { return forcedCrash || (player && player->Crashed()); }

float Level::PlayerSpeed() const { return player ? player->CenterVelocity().Magnitude() : 0.0f; }
