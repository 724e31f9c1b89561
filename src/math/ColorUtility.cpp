/*
 * Converts colours by splitting the hue circle into six sectors, with the hue scaled to 0..6
 * inside both functions and to 0..1 outside.
 */
#include "math/ColorUtility.h"

#include <cmath>

void ColorUtility::RgbToHsl(float& h, float& s, float& l, Color rgb) {
  float max = std::max(rgb.r, std::max(rgb.g, rgb.b));
  float min = std::min(rgb.r, std::min(rgb.g, rgb.b));
  float d = max - min;
  if (d == 0.0f) {
    h = 0.0f;
  } else if (rgb.r == max) {
    h = (rgb.g - rgb.b) / d;
    // Negative when blue exceeds green: magenta (1, 0, 1) gives -1, which wraps to 5 and becomes
    // hue 5/6.
    if (h < 0.0f) h += 6.0f;
  } else if (rgb.g == max) {
    h = (rgb.b - rgb.r) / d + 2.0f;
  } else {
    h = (rgb.r - rgb.g) / d + 4.0f;
  }
  h = h / 6.0f;
  l = (max + min) * 0.5f;
  s = 0.0f;
  // The test also keeps black and white from dividing 0 by 0.
  if (max != min) s = d / (1.0f - std::fabs(2.0f * l - 1.0f));
  h = Mathf::Clamp01(h);
  s = Mathf::Clamp01(s);
  l = Mathf::Clamp01(l);
}

Color ColorUtility::HslToRgb(float h, float s, float l) {
  float hue = 6.0f * h;
  float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
  float x = c * (1.0f - std::fabs((hue - 2.0f * std::floor(hue / 2.0f)) - 1.0f));
  float r, g, b;
  if (hue < 1.0f) {
    r = c, g = x, b = 0.0f;
  } else if (hue < 2.0f) {
    r = x, g = c, b = 0.0f;
  } else if (hue < 3.0f) {
    r = 0.0f, g = c, b = x;
  } else if (hue < 4.0f) {
    r = 0.0f, g = x, b = c;
  } else if (hue < 5.0f) {
    r = x, g = 0.0f, b = c;
  } else {
    // Also takes hue 6 (h = 1), where x is 0 and the result is red again.
    r = c, g = 0.0f, b = x;
  }
  float m = l - c / 2.0f;
  return Color(Mathf::Clamp01(m + r), Mathf::Clamp01(m + g), Mathf::Clamp01(m + b), 1.0f);
}
