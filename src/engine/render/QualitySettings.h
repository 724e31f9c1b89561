#pragma once
// The active rendering quality, set by the game's adaptive resolution and read by the renderer:
// the fraction of the window's pixels that the scene is drawn at, the sample count, the shadow
// cascades, distance and map size.
struct QualityValues {
  float renderScale = 1;  // 0 < scale <= 1; the scene is drawn smaller and stretched to the window
  int msaaSamples = 1;
  int shadowCascades = 1;
  float shadowDistance = 64;
  int shadowMapResolution = 2048;
};

class QualitySettings {
 public:
  using Values = QualityValues;
  static const Values& Current() { return values; }
  static void Set(const Values& v) { values = v; }
  static float RenderScale() { return values.renderScale; }

 private:
  static inline Values values;
};
