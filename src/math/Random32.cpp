/*
 * Steps a 32-bit xorshift state and maps raw draws to floats, integers and disc points. The public
 * methods all take their numbers from Draw, so the sequence depends on the seed and on how many
 * draws came before.
 */
#include "math/Random32.h"

#include <chrono>
#include <cmath>

#include "math/MathUtility.h"

Random32::Random32(int seed) : x(static_cast<uint32_t>(seed)) {
  if (x == 0) {
    auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    x = static_cast<uint32_t>(ticks) | 1u;
  }
}

void Random32::Next() {
  // Each of these steps is invertible, so a nonzero state never becomes 0.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
}

uint32_t Random32::Draw() {
  uint32_t u = x;
  Next();
  return u;
}

// The state is at least 1, so subtracting 1 cannot wrap and the smallest result is exactly 0.
float Random32::Value() { return static_cast<float>(Draw() - 1u) * InvTwoPow32; }

Vector2 Random32::InsideUnitCircle() {
  uint32_t u1 = Draw();
  uint32_t u2 = Draw();
  float angle = (static_cast<float>(u1 - 1u) * MathUtility::TwoPi) * InvTwoPow32;
  // The square root spreads points evenly by area: a quarter of them land within radius 0.5.
  float radius = std::sqrt(static_cast<float>(u2 - 1u) * InvTwoPow32);
  return Vector2(std::cos(angle) * radius, std::sin(angle) * radius);
}

int Random32::Range(int minIncluded, int maxExcluded) {
  uint32_t u = Draw();
  // Unsigned arithmetic also holds spans too wide for int. For -5 to 5 the span is 10, and a
  // remainder of 3 gives -2.
  uint32_t span = static_cast<uint32_t>(maxExcluded) - static_cast<uint32_t>(minIncluded);
  // An empty range has no value to draw; its lower bound is the least surprising answer (and no division by 0).
  if (span == 0) return minIncluded;
  return static_cast<int>(u % span + static_cast<uint32_t>(minIncluded));
}

float Random32::Range(float minIncluded, float maxIncluded) {
  return ((maxIncluded - minIncluded) * static_cast<float>(Draw() - 1u)) * InvTwoPow32 + minIncluded;
}

int Random32::Next(int maxExcluded) {
  uint32_t u = Draw();
  if (maxExcluded == 0) return 0;
  return static_cast<int>(u % static_cast<uint32_t>(maxExcluded));
}

float Random32::Next(float maxIncluded) { return (static_cast<float>(Draw() - 1u) * maxIncluded) * InvTwoPow32; }

uint32_t Random32::NextRaw() { return Draw(); }
