#pragma once
// Per-scene look: fog (linear between start and end, or exponential by density) and ambient light.
// The renderer uses the first active one under the scene root it draws.
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Serialization.h"

class RenderSettings : public Component {
 public:
  enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogDensity = 0.01f;
  float fogStartDistance = 0.0f;
  float fogEndDistance = 300.0f;
  Color ambientLight{0.212f, 0.227f, 0.259f, 1.0f};

  template <class V>
  void Fields(V& v) {
    v("fog", fog);
    v("fogMode", fogMode);
    v("fogColor", fogColor);
    v("fogDensity", fogDensity);
    v("fogStartDistance", fogStartDistance);
    v("fogEndDistance", fogEndDistance);
    v("ambientLight", ambientLight);
  }
  TW_FIELDS(RenderSettings)

  // How much of the fog colour covers a surface at this depth in front of the camera, in [0, 1].
  float FogFactor(float depth) const;
};
