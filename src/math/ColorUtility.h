#pragma once
// Conversion between RGB and HSL colour (hue, saturation, lightness, each in [0, 1]); alpha is not converted.
#include "engine/Color.h"

struct ColorUtility {
  // h, s and l of the colour, each clamped to [0, 1]; a grey has hue 0 and saturation 0.
  static void RgbToHsl(float& h, float& s, float& l, Color rgb);
  // The colour of h, s and l, channels clamped to [0, 1], alpha 1; hue 1 is the same as hue 0 (red).
  static Color HslToRgb(float h, float s, float l);
};
