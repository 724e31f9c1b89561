#pragma once
// Seeded 32-bit xorshift generator (shift triple 13, 17, 5): the same seed gives the same sequence on every
// machine. One instance per user; not for sharing between threads.
#include <cstdint>

#include "engine/Vector2.h"

class Random32 {
 public:
  // A seed of 0 is replaced by the clock (100-ns ticks, bit 0 set), so the state is never the fixed point 0.
  explicit Random32(int seed);

  // Every draw reads the state before stepping it once.
  // Uniform in [0, 1]; 1 can be reached through rounding.
  float Value();
  // A point in the unit disc (angle and radius drawn in that order).
  Vector2 InsideUnitCircle();
  // Uniform integer in [minIncluded, maxExcluded); an empty range gives minIncluded.
  int Range(int minIncluded, int maxExcluded);
  // Uniform float in [minIncluded, maxIncluded].
  float Range(float minIncluded, float maxIncluded);
  // The raw draw modulo maxExcluded, unsigned; 0 gives 0.
  int Next(int maxExcluded);
  // Uniform float in [0, maxIncluded].
  float Next(float maxIncluded);
  // The state itself.
  uint32_t NextRaw();

 private:
  static constexpr float InvTwoPow32 = 2.3283064e-10f;
  // Returns the state before stepping it.
  uint32_t Draw();
  void Next();

  uint32_t x;
};
