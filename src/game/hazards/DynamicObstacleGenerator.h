#pragma once
// Spawns obstacles from a template at intervals around its position, keeps at most `capacity` of
// them (cut-off pieces included) and destroys those that fell behind the camera.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Serialization.h"

class DynamicObstacle;
class Template;

class DynamicObstacleGenerator : public Component {
  TW_FIELDS(DynamicObstacleGenerator)

 public:
  // Resource path of the obstacle template.
  std::string obstaclePrefab;
  int capacity = 4;
  float interval = 1;
  float initialTimer = 0;
  float emitRadius = 0;
  float emitRotation = 0;

  template <class V>
  void Fields(V& v) {
    v("obstaclePrefab", obstaclePrefab);
    v("capacity", capacity);
    v("interval", interval);
    v("initialTimer", initialTimer);
    v("emitRadius", emitRadius);
    v("emitRotation", emitRotation);
  }

  DynamicObstacleGenerator();
  ~DynamicObstacleGenerator() override;

  // Loads the template; a missing one raises the resource error (the level is unplayable).
  void ManualStart();
  void ManualFixedUpdate(float /*deltaTime*/) {}
  void ManualUpdate(float deltaTime, const Node* cameraTransform);
  // A cut-off piece joins the list, so that it counts toward the capacity and is culled too.
  void Register(DynamicObstacle* obstacle);

  const std::vector<DynamicObstacle*>& Obstacles() const { return obstacles; }
  float Timer() const { return timer; }

 private:
  void Spawn();
  Vector3 RandomInUnitBall();

  std::shared_ptr<const Template> prefab;
  std::vector<DynamicObstacle*> obstacles;
  float timer = 0;
  std::mt19937 random{0x0b57};
};
