#pragma once
// Switch of the orientation controllers' diagnostic log lines (D == 1 turns them on), and the
// number texts those lines use.
#include <string>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace Velbo {

class PidDebug {
 public:
  static inline int D = 0;

  // Shortest round-trip text of a float ("0.1", "-2.5").
  static std::string Text(float value);
  // "(x, y, z)" with two decimals per component.
  static std::string Text(Vector3 value);
  // Four decimals per component: "(x, y, z)" and "(x, y, z, w)".
  static std::string F4(Vector3 value);
  static std::string F4(Quaternion value);
};

}  // namespace Velbo
