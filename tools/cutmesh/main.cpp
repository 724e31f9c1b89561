// cutmesh IN.obj NX NY NZ D FRONT.obj BACK.obj [--tolerance T]: cuts a polygon model by the plane
// n·p + D = 0 (n normalised here) and writes the two capped pieces. Exit status 0 on success, 1
// with the error text on a cut error or an unreadable file, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/Log.h"
#include "mesh/ObjFile.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: cutmesh IN.obj NX NY NZ D FRONT.obj BACK.obj [--tolerance T]\n");
  return 2;
}
bool ParseFloat(const char* text, float& out) {
  char* end = nullptr;
  out = std::strtof(text, &end);
  return end && *end == '\0' && end != text;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 8 && argc != 10) return Usage();
  float nx, ny, nz, d, tolerance = 0;
  if (!ParseFloat(argv[2], nx) || !ParseFloat(argv[3], ny) || !ParseFloat(argv[4], nz) || !ParseFloat(argv[5], d))
    return Usage();
  if (argc == 10 && (std::string(argv[8]) != "--tolerance" || !ParseFloat(argv[9], tolerance) || tolerance < 0))
    return Usage();
  Vector3 n(nx, ny, nz);
  float length = n.Magnitude();
  if (!(length > 1e-5f)) return Usage();
  // Normalising scales the distance too, so the plane stays where it was given.
  Plane plane(n / length, d / length);
  try {
    auto model = ObjFile::Read(argv[1]);
    Model front(model->Name() + "_f"), back(model->Name() + "_b");
    model->Cut(front, back, plane, tolerance, 1, Vector2(0.5f, 0.5f), 1.0f);
    ObjFile::Write(front, argv[6]);
    ObjFile::Write(back, argv[7]);
    std::printf("front: %d faces, volume %.6g; back: %d faces, volume %.6g\n", front.FaceCount(),
                (double)front.CalcVolume(), back.FaceCount(), (double)back.CalcVolume());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
