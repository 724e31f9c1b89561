#include "math/PerlinNoise.h"

#include <cmath>

#include "math/MathUtility.h"
#include "math/Random32.h"

namespace {
// One coordinate folded into the table: cell index, the next index (wrapping) and the fraction within the cell.
struct Cell {
  int index;
  int next;
  float fraction;
};

Cell Fold(float c, int resolution, float tableWorldSize) {
  c = c / tableWorldSize;
  c = c - std::trunc(c);
  if (c < 0.0f) c = c + 1.0f;
  // A non-finite coordinate (or world size 0) has no place in the table; it reads the first cell.
  if (!(c >= 0.0f)) c = 0.0f;
  c = c * static_cast<float>(resolution);
  int i = static_cast<int>(c);
  float f = c - static_cast<float>(i);
  // A coordinate just below a whole period can round up to the period itself; it is the start of the next tile.
  if (i >= resolution) i = 0;
  int j = i + 1 >= resolution ? 0 : i + 1;
  return {i, j, f};
}
}  // namespace

PerlinNoise::PerlinNoise(float persistence, int octaves, int tableResolution, float tableWorldSize)
    : PerlinNoise(persistence, octaves, tableResolution, tableWorldSize,
                  [generator = Random32(0)](float lo, float hi) mutable { return generator.Range(lo, hi); }) {}

PerlinNoise::PerlinNoise(float persistence, int octaves, int tableResolution, float tableWorldSize,
                         const RandomRange& random)
    : persistence(persistence),
      octaves(octaves),
      // A table needs at least one cell to be read at all.
      tableResolution(tableResolution < 1 ? 1 : tableResolution),
      tableWorldSize(tableWorldSize) {
  FillVectorTable(random);
}

void PerlinNoise::FillVectorTable(const RandomRange& random) {
  vectorTable.resize(static_cast<size_t>(tableResolution) * static_cast<size_t>(tableResolution));
  for (Vector2& g : vectorTable) {
    float theta = random(-MathUtility::Pi, MathUtility::Pi);
    g = Vector2(std::cos(theta), std::sin(theta));
  }
}

float PerlinNoise::Interpolate(float v0, float v1, float t) {
  return ((v1 - v0) * 3.0f - (v1 - v0) * 2.0f * t) * t * t + v0;
}

float PerlinNoise::GetHeight(float x, float z, const std::vector<Vector2>& table, int resolution,
                             float tableWorldSize) {
  Cell cx = Fold(x, resolution, tableWorldSize);
  Cell cz = Fold(z, resolution, tableWorldSize);
  float fx = cx.fraction, fz = cz.fraction;
  Vector2 g00 = table[cz.index * resolution + cx.index];
  Vector2 g01 = table[cz.next * resolution + cx.index];
  Vector2 g10 = table[cz.index * resolution + cx.next];
  Vector2 g11 = table[cz.next * resolution + cx.next];
  float d00 = Vector2::Dot(g00, Vector2(fx, fz));
  float d01 = Vector2::Dot(g01, Vector2(fx, fz - 1.0f));
  float d10 = Vector2::Dot(g10, Vector2(fx - 1.0f, fz));
  float d11 = Vector2::Dot(g11, Vector2(fx - 1.0f, fz - 1.0f));
  float row0 = Interpolate(d00, d01, fz);
  float row1 = Interpolate(d10, d11, fz);
  return Interpolate(row0, row1, fx);
}

float PerlinNoise::GetValue(float x, float z) const {
  float frequency = 1.0f;
  float amplitude = 1.0f;
  float total = 0.0f;
  float weight = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    total += amplitude * GetHeight(frequency * x, frequency * z, vectorTable, tableResolution, tableWorldSize);
    weight += amplitude;
    frequency *= 2.0f;
    amplitude *= persistence;
  }
  // With no octave (or weights cancelling out) there is nothing to average: a flat field, not 0/0.
  return weight != 0.0f ? total / weight : 0.0f;
}
