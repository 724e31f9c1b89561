#pragma once
// The finish of a level: its collider ends the level for a man who touches it, and it flashes when
// the player reaches it.
#include "engine/Component.h"
#include "engine/Serialization.h"
#include "engine/render/MeshRenderer.h"

class Goal : public Component {
 public:
  MeshRenderer* renderer = nullptr;
  // A renderer without a mesh of its own draws a box of this size and colour (the finish pad).
  Vector3 markerSize{0, 0, 0};
  Color markerColor{1, 0.8f, 0.2f, 1};

  template <class V>
  void Fields(V& v) {
    v("renderer", renderer);
    v("markerSize", markerSize);
    v("markerColor", markerColor);
  }
  TW_FIELDS(Goal)

  void OnCreated() override;

  void ManualStart();
  void OnGoal(int levelCompleteVersion);
  void ManualUpdate(float deltaTime);

  float Flash() const { return flash; }

 private:
  Material* animatingMaterial = nullptr;
  float flash = 0;
  float flashLastSet = 0;
  float flashStrength = 0;
  float flashDecay = 0;
  float flashBase = 0;
};
