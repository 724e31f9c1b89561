/*
 * Turns vectors, numbers and addresses into report text; both Format overloads go through Fixed
 * and Cat.
 */
#include "mesh/MeshText.h"

#include <cstdio>

std::string MeshText::Fixed(float v, int decimals) {
  char buf[64];
  // The largest float has 39 integer digits, so with 8 decimals, sign and point it takes 49
  // characters and fits.
  std::snprintf(buf, sizeof buf, "%.*f", decimals, (double)v);
  return buf;
}

std::string MeshText::Format(Vector3 v, int decimals) {
  return Cat({"(", Fixed(v.x, decimals), ", ", Fixed(v.y, decimals), ", ", Fixed(v.z, decimals), ")"});
}

std::string MeshText::Format(Vector2 v, int decimals) {
  return Cat({"(", Fixed(v.x, decimals), ", ", Fixed(v.y, decimals), ")"});
}

std::string MeshText::Hex(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", (unsigned long long)v);
  return buf;
}

uint64_t MeshText::Id(const void* p) {
  // A 32-bit mix of the address: short, and stable for the object's lifetime.
  uint64_t x = (uint64_t)(uintptr_t)p;
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return x & 0xFFFFFFFFull;
}
