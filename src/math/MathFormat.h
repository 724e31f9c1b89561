#pragma once
// Fixed-point text of numbers and vectors for the numerics' debug dumps ("F3" style: a fixed count of decimals).
#include <string>

#include "engine/Vector3.h"

struct MathFormat {
  // The number with `decimals` digits after the point, e.g. Fixed(1.5f, 3) = "1.500".
  static std::string Fixed(double value, int decimals);
  // "(x, y, z)" with each component as Fixed.
  static std::string Fixed(Vector3 value, int decimals);
};
