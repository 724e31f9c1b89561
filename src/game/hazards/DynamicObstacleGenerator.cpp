/*
 * Runs a spawn timer and owns the list through which its obstacles are updated, counted and
 * destroyed. ManualStart loads the template and resets the timer; without a template path nothing
 * spawns, but registered pieces are still updated and culled.
 */
#include "game/hazards/DynamicObstacleGenerator.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "game/hazards/DynamicObstacle.h"

TW_REGISTER_COMPONENT(DynamicObstacleGenerator)

DynamicObstacleGenerator::DynamicObstacleGenerator() = default;
DynamicObstacleGenerator::~DynamicObstacleGenerator() = default;

void DynamicObstacleGenerator::ManualStart() {
  obstacles.clear();
  timer = initialTimer;
  prefab = obstaclePrefab.empty() ? nullptr : Resources::LoadTemplate(obstaclePrefab);
}

Vector3 DynamicObstacleGenerator::RandomInUnitBall() {
  std::uniform_real_distribution<float> u(-1, 1);
  // Draws points in the cube until one falls inside the ball, which keeps them evenly spread;
  // (0.9, 0.9, 0) has a squared length of 1.62 and is drawn again.
  for (;;) {
    Vector3 p(u(random), u(random), u(random));
    if (p.SqrMagnitude() <= 1) return p;
  }
}

void DynamicObstacleGenerator::Spawn() {
  Node* node = Instantiate(*prefab, GetNode());
  auto* obstacle = node->GetComponent<DynamicObstacle>();
  if (!obstacle) {
    Node::Destroy(node);
    throw std::runtime_error("obstacle template '" + obstaclePrefab + "' has no DynamicObstacle");
  }
  Vector3 r1 = RandomInUnitBall();
  Vector3 r2 = RandomInUnitBall();
  node->SetPosition(GetNode()->Position() + r1 * emitRadius);
  obstacle->ManualStart(this, r2 * emitRotation);
  obstacles.push_back(obstacle);
}

void DynamicObstacleGenerator::ManualUpdate(float deltaTime, const Node* cameraTransform) {
  if (prefab && (int)obstacles.size() < capacity) {
    // The timer stands still while the list is full, so a freed place waits out only the time that
    // was left.
    timer -= deltaTime;
    if (timer <= 0) {
      timer = interval;
      Spawn();
    }
  }
  for (DynamicObstacle* o : obstacles) o->ManualUpdate(deltaTime, cameraTransform);
  auto culled = std::stable_partition(obstacles.begin(), obstacles.end(),
                                      [](const DynamicObstacle* o) { return !o->Culled(); });
  // The nodes go first, while the list still holds their pointers; the erase then drops them
  // before the next update could use them.
  for (auto it = culled; it != obstacles.end(); ++it) Node::Destroy((*it)->GetNode());
  obstacles.erase(culled, obstacles.end());
}

void DynamicObstacleGenerator::Register(DynamicObstacle* obstacle) { obstacles.push_back(obstacle); }
