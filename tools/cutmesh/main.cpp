// cutmesh IN.obj NX NY NZ D FRONT.obj BACK.obj [--tolerance T] [--unbounded]: cuts a polygon model
// by the plane n·p + D = 0 (n normalised here) and writes the two capped pieces. The cut keeps
// the game's walk bounds unless --unbounded lifts them (large meshes, offline).
// cutmesh --sphere DIVISION OUT.obj: writes an octahedron-based sphere of 8·DIVISION² triangles.
// Exit status 0 on success, 1 with the error text on a cut error or an unreadable file, 2 on bad
// usage.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/Log.h"
#include "mesh/ObjFile.h"
#include "mesh/ModelGenerator.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: cutmesh IN.obj NX NY NZ D FRONT.obj BACK.obj [--tolerance T] [--unbounded]\n"
               "       cutmesh --sphere DIVISION OUT.obj\n");
  return 2;
}
bool ParseFloat(const char* text, float& out) {
  char* end = nullptr;
  out = std::strtof(text, &end);
  return end && *end == '\0' && end != text;
}

int WriteSphere(const char* divisionText, const char* path) {
  char* end = nullptr;
  long division = std::strtol(divisionText, &end, 10);
  if (!end || *end != '\0' || division < 1 || division > 2000) return Usage();
  try {
    auto model = ModelGenerator::GenerateOctahedoronBasedSphere("Sphere", 1.0f, (int)division, {0, 1}, {0, 1});
    ObjFile::Write(*model, path);
    std::printf("sphere: %d faces\n", model->FaceCount());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--sphere") return WriteSphere(argv[2], argv[3]);
  if (argc < 8) return Usage();
  float nx, ny, nz, d, tolerance = 0;
  if (!ParseFloat(argv[2], nx) || !ParseFloat(argv[3], ny) || !ParseFloat(argv[4], nz) || !ParseFloat(argv[5], d))
    return Usage();
  bool unbounded = false;
  for (int i = 8; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--unbounded") {
      unbounded = true;
    } else if (option == "--tolerance" && i + 1 < argc && ParseFloat(argv[i + 1], tolerance) && tolerance >= 0) {
      ++i;
    } else {
      return Usage();
    }
  }
  Vector3 n(nx, ny, nz);
  float length = n.Magnitude();
  if (!(length > 1e-5f)) return Usage();
  // Normalising scales the distance too, so the plane stays where it was given.
  Plane plane(n / length, d / length);
  try {
    auto model = ObjFile::Read(argv[1]);
    Model front(model->Name() + "_f"), back(model->Name() + "_b");
    model->Cut(front, back, plane, tolerance, 1, Vector2(0.5f, 0.5f), 1.0f,
               unbounded ? CutBounds::Unbounded() : CutBounds());
    ObjFile::Write(front, argv[6]);
    ObjFile::Write(back, argv[7]);
    std::printf("front: %d faces, volume %.6g; back: %d faces, volume %.6g\n", front.FaceCount(),
                (double)front.CalcVolume(), back.FaceCount(), (double)back.CalcVolume());
  } catch (const CutBounds::Exceeded& e) {
    std::fprintf(stderr,
                 "cutmesh: the cut stopped at the game's bound of %s (\"%s\"); the mesh is too large for it. "
                 "--unbounded lifts the bounds for offline use.\n",
                 e.Bound().c_str(), e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
