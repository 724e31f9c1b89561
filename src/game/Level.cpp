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
Level::~Level() { hazards.Destroy(); }

void Level::ManualStart(Velbo::ISoundManager* soundManager_, const std::string& manName_,
                        std::optional<Vector3> manColor, int deathConditionVersion_, int levelCompleteVersion_,
                        std::shared_ptr<const Template> enemyPrefab_, const std::string& enemyManName_,
                        int enemyVersion_, int soundVersion_, Velbo::HyperCasual::IVibrator* vibrator_,
                        int vibrationVersion_) {
  soundManager = soundManager_;
  manName = manName_;
  deathConditionVersion = deathConditionVersion_;
  levelCompleteVersion = levelCompleteVersion_;
  enemyPrefab = std::move(enemyPrefab_);
  enemyManName = enemyManName_;
  enemyVersion = enemyVersion_;
  soundVersion = soundVersion_;
  vibrator = vibrator_;
  vibrationVersion = vibrationVersion_;

  player = GetNode()->GetComponentInChildren<Player>();
  if (player) player->ManualStart(this, manName, manColor);
  goal = GetNode()->GetComponentInChildren<Goal>();
  if (goal) goal->ManualStart();
  if (!terrain) terrain = GetNode()->GetComponentInChildren<RouteTerrain>();
  if (terrain) {
    terrain->ManualStart(false);
    AdjustPlayerPosition(terrain->GetStartDirection());
  }
  hazards.Collect(*GetNode());
  hazards.Start();
}

void Level::ChangeMan(const std::string& manName_, std::optional<Vector3> manColor) {
  manName = manName_;
  if (player) player->ChangeMan(this, manName, manColor);
}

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
  Vector3 start{c.x, ground + startYOffset, c.z};
  player->Warp(start, FlatLook(forward));
  UpdateRoadPose(start);
}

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
    if (enemyVersion >= 12) h = CheckPositionalDeath(*enemy);
    enemy->ManualFixedUpdate(deltaTime, roadPose, roadCenter, h, player, enemySpeedControlFactor);
  }
  UpdateRoadPose(player->CenterPosition());
  hazards.FixedUpdate(deltaTime);
}

float Level::CheckPositionalDeath(IPlayer& person) {
  struct Rule {
    int version;
    float relativeHeight;
    float radius;
  };
  static constexpr Rule rules[] = {{5, -2, 1}, {7, -10, 2}, {8, -15, 4}};
  for (const Rule& r : rules) {
    if (deathConditionVersion != r.version) continue;
    CheckPositionalDeath(person, r.relativeHeight, r.radius);
    return -FLT_MAX;
  }
  return goal ? goal->GetNode()->Position().y : -FLT_MAX;
}

void Level::CheckPositionalDeath(IPlayer& person, float deathRelativeHeight, float sphereCastRadius) {
  if (!person.Alive()) return;
  Vector3 m = person.MassCenter();
  Vector3 v = person.CenterVelocity();
  if (!(m.y < roadCenter.y + deathRelativeHeight && v.y < 0)) return;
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
    if (excludeGoal && GetOwner<Goal>(hit.collider->GetNode())) continue;
    yOut = hit.point.y;
    return true;
  }
  yOut = -FLT_MAX;
  return false;
}

void Level::ManualUpdate(float deltaTime, const Node* cameraTransform) {
  if (cameraTransform) lastCameraPosition = cameraTransform->Position();
  if (player) {
    player->ManualUpdate(deltaTime);
    if (!end) {
      if (player->Goaled()) {
        end = true;
        cleared = true;
        if (goal) goal->OnGoal(levelCompleteVersion);
      } else if (!player->Alive()) {
        end = true;
      }
    }
    TrySpornEnemy(deltaTime);
    if (enemy) enemy->ManualUpdate(deltaTime);
  }
  if (goal) goal->ManualUpdate(deltaTime);
  hazards.Update(deltaTime, cameraTransform);
}

void Level::TrySpornEnemy(float deltaTime) {
  if (enemyPrefab && !enemyManName.empty() && (enemyVersion == 11 || enemyVersion == 12))
    TrySpornEnemy11(deltaTime);
}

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

  Node* node = Instantiate(*enemyPrefab, GetNode());
  enemy = node ? node->GetComponent<Enemy>() : nullptr;
  if (!enemy) {
    if (node) Node::Destroy(node);
    Log::Error("Level: the rival template has no Enemy at its root.");
    enemyPrefab.reset();
    return;
  }
  ++enemiesSpawned;
  enemy->ManualStart(this, enemyManName);
  float z = replacing ? 10.0f : 3.0f;
  float y = replacing ? 10.0f : 2.0f;
  float r1 = Random01();
  float r2 = Random01();
  float s = r1 - 0.5f >= 0 ? 1.0f : -1.0f;
  float x = z * s * (0.25f + 0.25f * r2);
  AdjustEnemyPosition(terrain->GetStartDirection(), *enemy, {x, y, z});
  enemyDeathTimer = 0;
}

void Level::AdjustEnemyPosition(Vector3 forward, Enemy& newEnemy, Vector3 offset) {
  float t = terrain->GetParameterizedPosition(player->CenterPosition()) + offset.z;
  Vector3 c = terrain->GetRoadCenter(t);
  Vector3 right = terrain->CalcInterpolatedPose(c, t) * Vector3::right();
  Vector3 p = c + right * offset.x;
  float ground;
  if (!TryGetGroundY({p.x, p.y + 100, p.z}, ground, true)) ground = player->CenterPosition().y;
  newEnemy.Warp({p.x, ground + offset.y, p.z}, FlatLook(forward));
}

float Level::Random01() { return std::uniform_real_distribution<float>(0, 1)(random); }

void Level::PlaySe(Man* emitter, const std::string& name, float baseVolume, float pitch, Vector3 position,
                   bool listenerIsCamera, Vibration vibration) {
  float volume = baseVolume;
  if (soundVersion <= 16) {
    // Only the player's own man is heard.
    if (!IsMine(emitter)) return;
  } else {
    Vector3 listener = listenerIsCamera ? lastCameraPosition : (player ? player->CenterPosition() : Vector3::zero());
    float d2 = (listener - position).SqrMagnitude();
    float ratio = d2 > 0 ? 3.0f / d2 : 3.0f;
    volume += std::fmin(0.0f, 10.0f * std::log10(ratio));
    if (soundVersion >= 21) {
      float d = std::sqrt(d2);
      float p = d > 0 ? std::fmin(1.0f, std::pow(3.0f / d, 0.333f)) : 1.0f;
      pitch *= p;
    }
  }
  if (soundManager) soundManager->PlaySe(name, volume, false, true, pitch, 0, false);
  if (vibrationVersion >= 24 && vibrator) {
    if (vibration == Vibration::Strong)
      vibrator->VibrateStrong();
    else if (vibration == Vibration::Weak)
      vibrator->VibrateWeak();
  }
}

bool Level::IsMine(const Man* man) const { return man && player && player->GetMan() == man; }

void Level::ForceClear() {
  end = true;
  cleared = true;
}

void Level::ForceFail(bool crashed) {
  if (end) return;
  end = true;
  forcedCrash = crashed;
}

bool Level::PlayerCrashed() const { return forcedCrash || (player && player->Crashed()); }

float Level::PlayerSpeed() const { return player ? player->CenterVelocity().Magnitude() : 0.0f; }
