#pragma once
// Builds renderable meshes directly (no half-edge model): the cube-based sphere of diameter 1.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Mesh.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class MeshGenerator {
 public:
  // Division d gives 2d cells along each cube edge and 6(2d + 1)² vertices, so 16-bit indices allow
  // d from 1 to 51; other values throw std::invalid_argument. Absent UV offsets are zero, absent
  // sizes one.
  static std::unique_ptr<Mesh> GenerateCubeBasedSphere(const std::string& name, std::span<const Vector2> faceUvOffsets,
                                                       std::span<const float> faceUvSizes, int division);
  static void GenerateCubeBasedSphere(std::vector<Vector3>& vertices, std::vector<Vector3>& normals,
                                      std::vector<Vector2>& uvs, std::vector<uint16_t>& indices,
                                      std::span<const Vector2> faceUvOffsets, std::span<const float> faceUvSizes,
                                      int division);
  // Writes three indices at `start` and returns start + 3.
  static int SetTriangle(std::vector<uint16_t>& indices, int start, int v0, int v1, int v2);
};
