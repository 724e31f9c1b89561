#include "math/MathFormat.h"

#include <cstdio>

std::string MathFormat::Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string MathFormat::Fixed(Vector3 value, int decimals) {
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "(" + std::string at -O3.
  std::string text = "(";
  text.append(Fixed(value.x, decimals)).append(", ");
  text.append(Fixed(value.y, decimals)).append(", ");
  text.append(Fixed(value.z, decimals)).append(")");
  return text;
}
