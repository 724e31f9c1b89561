#include "game/LevelStage.h"

#include "game/CameraRoutines.h"
#include "game/Level.h"

LevelStage LevelStage::Build(Node& root, int pixelWidth, int pixelHeight) {
  LevelStage stage;
  stage.look = root.AddComponent<RenderSettings>();
  stage.look->fogColor = Level::kDefaultFogColor;
  stage.look->ambientLight = Color(0.38f, 0.4f, 0.45f, 1);
  Node* sunNode = root.AddChild("Sun");
  sunNode->localRotation = Quaternion::Euler(50, -30, 0);
  stage.sun = sunNode->AddComponent<Light>();
  stage.sun->intensity = 1.1f;
  stage.rig = CameraRoutines::CreateRig(root, pixelWidth, pixelHeight);
  // The sky is the fog's colour, so that the far end of the course fades into it.
  stage.rig->camera->backgroundColor = stage.look->fogColor;
  return stage;
}
