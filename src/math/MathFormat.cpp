#include "math/MathFormat.h"

#include <cstdio>

std::string MathFormat::Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string MathFormat::Fixed(Vector3 value, int decimals) {
  return "(" + Fixed(value.x, decimals) + ", " + Fixed(value.y, decimals) + ", " + Fixed(value.z, decimals) + ")";
}
