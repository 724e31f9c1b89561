/*
 * Drives a level's hazards through lists of plain pointers that Collect fills once. Collect comes
 * before Start, and Start before any step, since pillars and blades take their working state from
 * it. Destroy only empties the lists, so later steps do nothing.
 */
#include "game/hazards/LevelHazards.h"

#include "engine/Node.h"
#include "game/hazards/BladeMotion.h"
#include "game/hazards/CannonPillar.h"
#include "game/hazards/DynamicObstacle.h"
#include "game/hazards/DynamicObstacleGenerator.h"

void LevelHazards::Collect(Node& levelRoot) {
  obstacles = levelRoot.GetComponentsInChildren<DynamicObstacle>();
  obstacleGenerators = levelRoot.GetComponentsInChildren<DynamicObstacleGenerator>();
  cannonPillars = levelRoot.GetComponentsInChildren<CannonPillar>();
  bladeMotions = levelRoot.GetComponentsInChildren<BladeMotion>();
}

void LevelHazards::Start() {
  for (DynamicObstacle* o : obstacles) o->ManualStart(nullptr, Vector3::zero());
  for (DynamicObstacleGenerator* g : obstacleGenerators) g->ManualStart();
  for (CannonPillar* p : cannonPillars) p->ManualStart();
  for (BladeMotion* b : bladeMotions) b->ManualStart();
}

void LevelHazards::FixedUpdate(float deltaTime) {
  for (DynamicObstacleGenerator* g : obstacleGenerators) g->ManualFixedUpdate(deltaTime);
  for (CannonPillar* p : cannonPillars) p->ManualFixedUpdate(deltaTime);
  for (BladeMotion* b : bladeMotions) b->ManualFixedUpdate(deltaTime);
}

void LevelHazards::Update(float deltaTime, const Node* cameraTransform) {
  // Obstacles that a generator spawns after Collect are not in this list; their generator updates
  // them in the next loop, so none is updated twice in a frame.
  for (DynamicObstacle* o : obstacles) o->ManualUpdate(deltaTime, cameraTransform);
  for (DynamicObstacleGenerator* g : obstacleGenerators) g->ManualUpdate(deltaTime, cameraTransform);
}

void LevelHazards::Destroy() {
  obstacles.clear();
  obstacleGenerators.clear();
  cannonPillars.clear();
  bladeMotions.clear();
}
