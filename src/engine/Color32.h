/*
 * Converts colours between float and byte channels, clamping and rounding towards bytes and
 * dividing by 255 on the way back.
 */
#pragma once
// RGBA colour with byte channels (vertex colours).
#include <cmath>
#include <cstdint>
#include "engine/Color.h"

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color32&) const = default;
  // Clamping first keeps the cast in range: 1.2 gives 255, and 0.5 gives lround(127.5) = 128.
  static uint8_t ToByte(float v) { return (uint8_t)std::lround(Mathf::Clamp01(v) * 255.0f); }
  static Color32 FromColor(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};
