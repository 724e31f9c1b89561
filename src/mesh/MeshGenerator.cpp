/*
 * Builds a sphere by laying a square grid on each of six cube faces and pushing every grid point
 * out to radius 0.5. The array overload computes positions, normals, UVs and indices, and the
 * other overload moves them into a new Mesh as submesh 0. Each face owns its grid, so vertices on
 * cube edges are repeated and can carry different UVs per face.
 */
#include "mesh/MeshGenerator.h"

#include <stdexcept>

namespace {
// c is the face centre, u the direction of growing columns and w of growing rows. In each table
// row u × w points outward along c, and the triangle winding relies on that.
struct CubeFace {
  Vector3 c, u, w;
};
constexpr CubeFace cubeFaces[6] = {
    {{-0.5f, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{0.5f, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{0, -0.5f, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, 0.5f, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, -0.5f}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, 0.5f}, {1, 0, 0}, {0, 1, 0}},
};
}  // namespace

int MeshGenerator::SetTriangle(std::vector<uint16_t>& indices, int start, int v0, int v1, int v2) {
  indices[(size_t)start] = (uint16_t)v0;
  indices[(size_t)start + 1] = (uint16_t)v1;
  indices[(size_t)start + 2] = (uint16_t)v2;
  return start + 3;
}

void MeshGenerator::GenerateCubeBasedSphere(std::vector<Vector3>& vertices, std::vector<Vector3>& normals,
                                            std::vector<Vector2>& uvs, std::vector<uint16_t>& indices,
                                            std::span<const Vector2> faceUvOffsets,
                                            std::span<const float> faceUvSizes, int division) {
  // At 51 each grid is 103 by 103, which makes 63654 vertices; 52 would make 66150, more than a
  // uint16_t can number.
  if (division < 1 || division > 51)
    throw std::invalid_argument("MeshGenerator: cube sphere division must be from 1 to 51");
  const int d = division, D = 2 * d, a = D + 1;
  vertices.assign((size_t)(6 * a * a), Vector3());
  normals.assign(vertices.size(), Vector3());
  uvs.assign(vertices.size(), Vector2());
  indices.assign((size_t)(6 * 4 * d * d * 2 * 3), 0);
  int start = 0;
  for (int f = 0; f < 6; ++f) {
    const CubeFace& cf = cubeFaces[f];
    Vector2 o = (size_t)f < faceUvOffsets.size() ? faceUvOffsets[(size_t)f] : Vector2::zero();
    float size = (size_t)f < faceUvSizes.size() ? faceUvSizes[(size_t)f] : 1.0f;
    int base = f * a * a;
    for (int r = 0; r <= D; ++r)
      for (int q = 0; q <= D; ++q) {
        size_t index = (size_t)(base + r * a + q);
        // Starts at the face's low corner and steps along u and w. With d = 1 the last face runs
        // from (-0.5, -0.5, 0.5) at r = q = 0 to its centre at r = q = 1.
        Vector3 p = cf.c - (cf.u + cf.w) * 0.5f + cf.w * ((float)r / (float)D) + cf.u * ((float)q / (float)D);
        Vector3 n = p / p.Magnitude();
        normals[index] = n;
        vertices[index] = n * 0.5f;
        uvs[index] = Vector2(o.x + size * (float)q / (float)D, o.y + size * (float)r / (float)D);
      }
    auto V = [&](int r, int q) { return base + r * a + q; };
    // Each pass fills one cell in each of the four quadrants, counting inward from the face
    // corners, so cell diagonals point towards the face centre. All eight triangles keep the u × w
    // winding.
    for (int j = 0; j < d; ++j)
      for (int m = 0; m < d; ++m) {
        start = SetTriangle(indices, start, V(j, m), V(j, m + 1), V(j + 1, m + 1));
        start = SetTriangle(indices, start, V(j, m), V(j + 1, m + 1), V(j + 1, m));
        start = SetTriangle(indices, start, V(j, D - m), V(j + 1, D - m), V(j + 1, D - 1 - m));
        start = SetTriangle(indices, start, V(j, D - m), V(j + 1, D - 1 - m), V(j, D - 1 - m));
        start = SetTriangle(indices, start, V(D - j, m), V(D - 1 - j, m + 1), V(D - j, m + 1));
        start = SetTriangle(indices, start, V(D - j, m), V(D - 1 - j, m), V(D - 1 - j, m + 1));
        start = SetTriangle(indices, start, V(D - j, D - m), V(D - j, D - 1 - m), V(D - 1 - j, D - 1 - m));
        start = SetTriangle(indices, start, V(D - j, D - m), V(D - 1 - j, D - 1 - m), V(D - 1 - j, D - m));
      }
  }
}

std::unique_ptr<Mesh> MeshGenerator::GenerateCubeBasedSphere(const std::string& name,
                                                             std::span<const Vector2> faceUvOffsets,
                                                             std::span<const float> faceUvSizes, int division) {
  std::vector<Vector3> vertices, normals;
  std::vector<Vector2> uvs;
  std::vector<uint16_t> indices;
  GenerateCubeBasedSphere(vertices, normals, uvs, indices, faceUvOffsets, faceUvSizes, division);
  auto mesh = std::make_unique<Mesh>(name);
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUv(std::move(uvs));
  mesh->SetTriangles(std::span<const uint16_t>(indices), 0);
  return mesh;
}
