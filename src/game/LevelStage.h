#pragma once
// What surrounds a course on screen: the sun, the fog with a sky of its colour, and the camera on
// its physical rig. The game's scene and the level runner both build it.
#include "engine/Node.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "framework/PhysicCameraController.h"

struct LevelStage {
  RenderSettings* look = nullptr;
  Light* sun = nullptr;
  Velbo::PhysicCameraController* rig = nullptr;

  // Adds the three under `root`; the rig is not started.
  static LevelStage Build(Node& root, int pixelWidth, int pixelHeight);
};
