/*
 * Formats floats, vectors and quaternions as text for the controllers' diagnostic lines.
 */
#include "framework/PidDebug.h"

#include <charconv>
#include <cstdio>

namespace Velbo {

namespace {
std::string Fixed(float v, int decimals) {
  // Room for the largest float: sign, 39 digits, point and four decimals make 45 characters.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, (double)v);
  return buffer;
}
std::string Tuple(std::initializer_list<float> values, int decimals) {
  std::string text = "(";
  bool first = true;
  for (float v : values) {
    if (!first) text.append(", ");
    text.append(Fixed(v, decimals));
    first = false;
  }
  text.append(")");
  return text;
}
}  // namespace

std::string PidDebug::Text(float value) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the end pointer sets the string's length.
  return std::string(buffer, r.ptr);
}

std::string PidDebug::Text(Vector3 value) { return Tuple({value.x, value.y, value.z}, 2); }
std::string PidDebug::F4(Vector3 value) { return Tuple({value.x, value.y, value.z}, 4); }
std::string PidDebug::F4(Quaternion value) { return Tuple({value.x, value.y, value.z, value.w}, 4); }

}  // namespace Velbo
