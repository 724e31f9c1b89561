#pragma once
// Text formatting shared by the geometry reports: vectors as "(x, y, z)" with fixed decimals,
// hashes in upper-case hexadecimal, booleans as True or False.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/Vector2.h"
#include "engine/Vector3.h"

struct MeshText {
  // Concatenation by appending (avoids building from the left with temporaries).
  static std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (auto p : parts) s.append(p);
    return s;
  }
  static std::string Fixed(float v, int decimals);
  static std::string Format(Vector3 v, int decimals);
  static std::string Format(Vector2 v, int decimals);
  static std::string Hex(uint64_t v);
  static const char* Bool(bool b) { return b ? "True" : "False"; }
  // Identity hash of an object, as the reports print it.
  static uint64_t Id(const void* p);
};
