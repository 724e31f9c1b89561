#pragma once
// Tileable 2D gradient noise with octaves (the course's ground bumps): a weighted mean of octaves of doubling
// frequency, repeating every tableWorldSize in x and in z.
#include <functional>
#include <vector>

#include "engine/Vector2.h"

class PerlinNoise {
 public:
  // Draws a float uniformly from [minIncluded, maxIncluded].
  using RandomRange = std::function<float(float minIncluded, float maxIncluded)>;

  // A tableResolution below 1 is taken as 1 (a table needs a cell to be read).
  // Gradient angles from a clock-seeded generator: the field differs from run to run.
  PerlinNoise(float persistence, int octaves, int tableResolution, float tableWorldSize);
  // Gradient angles drawn from `random` (e.g. the engine's shared generator, for reproducible runs).
  PerlinNoise(float persistence, int octaves, int tableResolution, float tableWorldSize, const RandomRange& random);

  // The noise at (x, z), in about [-1, 1]; 0 on every grid corner; 0 when octaves is below 1 (nothing summed).
  float GetValue(float x, float z) const;

  float Persistence() const { return persistence; }
  int Octaves() const { return octaves; }
  int TableResolution() const { return tableResolution; }
  float TableWorldSize() const { return tableWorldSize; }

 private:
  static float GetHeight(float x, float z, const std::vector<Vector2>& table, int resolution, float tableWorldSize);
  static float Interpolate(float v0, float v1, float t);
  void FillVectorTable(const RandomRange& random);

  std::vector<Vector2> vectorTable;  // index zCell * tableResolution + xCell
  float persistence;
  int octaves;
  int tableResolution;
  float tableWorldSize;
};
