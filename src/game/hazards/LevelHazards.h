#pragma once
// The hazards of one level: finds the obstacles, obstacle generators, cannon pillars and moving
// blades in the level's tree, starts them, steps them in the level's physics step and frame, and
// lets go of them when the level goes (their nodes die with the level's tree).
#include <vector>

class BladeMotion;
class CannonPillar;
class DynamicObstacle;
class DynamicObstacleGenerator;
class Node;

class LevelHazards {
 public:
  // Collects the active hazard components under the level's root, in tree order.
  void Collect(Node& levelRoot);
  // Obstacles placed in the template start without generator and at rest.
  void Start();
  void FixedUpdate(float deltaTime);
  void Update(float deltaTime, const Node* cameraTransform);
  void Destroy();

  const std::vector<DynamicObstacle*>& Obstacles() const { return obstacles; }
  const std::vector<DynamicObstacleGenerator*>& ObstacleGenerators() const { return obstacleGenerators; }
  const std::vector<CannonPillar*>& CannonPillars() const { return cannonPillars; }
  const std::vector<BladeMotion*>& BladeMotions() const { return bladeMotions; }

 private:
  std::vector<DynamicObstacle*> obstacles;
  std::vector<DynamicObstacleGenerator*> obstacleGenerators;
  std::vector<CannonPillar*> cannonPillars;
  std::vector<BladeMotion*> bladeMotions;
};
