#pragma once
// A directional light shining along its node's +z, optionally casting a shadow map.
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Serialization.h"

class Light : public Component {
 public:
  Color color = Color::white();
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 1.0f;  // 0: shadows do not darken at all, 1: only ambient light remains
  float shadowBias = 0.05f;     // world units along the light, against self-shadowing acne
  float shadowNormalBias = 0.4f;  // in shadow-map texels, along the surface normal

  template <class V>
  void Fields(V& v) {
    v("color", color);
    v("intensity", intensity);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
    v("shadowBias", shadowBias);
    v("shadowNormalBias", shadowNormalBias);
  }
  TW_FIELDS(Light)

  // The direction the light travels (world space).
  Vector3 Direction() const;
};
