#pragma once
// Deterministic white noise: the same clip comes out of every build.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Rate.h"

namespace Dsp {

// xorshift generator.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
  // Uniform in [-1, 1).
  float White() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (float)((double)state / 2147483648.0 - 1.0);
  }
  // Uniform in [lo, hi).
  double Range(double lo, double hi) { return lo + (hi - lo) * (White() * 0.5 + 0.5); }

 private:
  uint32_t state;
};

}  // namespace Dsp
