// The plane cut on fuzzed meshes and planes. The input's first line holds the plane
// ("nx ny nz d [tolerance]"), the rest is an OBJ model. A cut either succeeds or raises one of its
// errors; it never crashes, hangs or reads out of bounds.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/Log.h"
#include "mesh/ObjFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogCapture quiet;
  std::string text((const char*)data, size);
  size_t eol = text.find('\n');
  if (eol == std::string::npos) return 0;
  float n[3], d, tolerance = 0;
  std::string first = text.substr(0, eol);
  if (std::sscanf(first.c_str(), "%f %f %f %f %f", &n[0], &n[1], &n[2], &d, &tolerance) < 4) return 0;
  for (float c : n)
    if (!std::isfinite(c)) return 0;
  Vector3 normal = Vector3(n[0], n[1], n[2]).Normalized();
  if (normal == Vector3::zero() || !std::isfinite(d) || !(tolerance >= 0 && tolerance < 1)) return 0;
  try {
    auto model = ObjFile::Parse(text.substr(eol + 1), "fuzz");
    if (model->FaceCount() == 0 || model->FaceCount() > 5000) return 0;
    Model front("f"), back("b");
    model->Cut(front, back, Plane(normal, d), tolerance, 1, Vector2(0.5f, 0.5f), 1.0f);
    front.Validate();
    back.Validate();
  } catch (const std::exception&) {
  }
  return 0;
}
