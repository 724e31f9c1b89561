/*
 * Gives the goal a box marker when it has no mesh, and flashes its emission when the goal is
 * reached. OnGoal sets the flash level and ManualUpdate fades it, which needs the material that
 * ManualStart obtains.
 */
#include "game/Goal.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/PrimitiveMeshes.h"

TW_REGISTER_COMPONENT(Goal)

void Goal::OnCreated() {
  // A mesh already assigned is kept, and a zero size means no marker.
  if (!renderer || renderer->GetMesh() || markerSize.SqrMagnitude() == 0) return;
  renderer->SetMesh(PrimitiveMeshes::Box(markerSize));
  if (!renderer->SharedMaterial(0)) {
    auto material = std::make_shared<Material>("Lit", "Goal");
    material->SetColor("_BaseColor", markerColor);
    material->SetColor("_EmissionColor", Color(0, 0, 0, 1));
    renderer->SetSharedMaterial(material);
  }
}

void Goal::ManualStart() {
  if (!renderer) return;
  // A private copy, so that the flash does not light every object sharing the material.
  animatingMaterial = renderer->MaterialInstance(0);
  flash = 0;
  if (animatingMaterial) flashLastSet = animatingMaterial->GetColor("_EmissionColor").r;
}

void Goal::OnGoal(int levelCompleteVersion) {
  if (levelCompleteVersion == 8) {
    flashStrength = 1;
    flashDecay = 4;
  } else if (levelCompleteVersion == 7) {
    flashStrength = 4;
    flashDecay = 3;
  } else {
    return;
  }
  flashBase = 0;
  flash = flashStrength;
}

void Goal::ManualUpdate(float deltaTime) {
  if (!animatingMaterial) return;
  // For version 7 a 0.02 s step gives t = 0.06, so 4 fades to 3.76; the clamp keeps long frames
  // from passing the base.
  float t = Mathf::Clamp01(flashDecay * deltaTime);
  flash += (flashBase - flash) * t;
  // Compares with the last value written, so small changes add up until they reach one 8-bit
  // colour step.
  if (std::fabs(flash - flashLastSet) >= 1.0f / 255.0f) {
    animatingMaterial->SetColor("_EmissionColor", Color(flash, flash, flash, 1));
    flashLastSet = flash;
  }
}
