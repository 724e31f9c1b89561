/*
 * Lays a grid of vertices over the ground, lifts each by the Height formula and gives the
 * triangles to a collider on a new child node.
 */
#include "support/engine/physics/TestCourse.h"

#include <cmath>
#include <vector>

#include "engine/Node.h"
#include "engine/physics/TriangleMeshCollider.h"

// The weights 0.5, 0.3 and 0.2 add up to 1, so the result stays within plus or minus amplitude.
float TestCourse::Height(float x, float z, float amplitude) {
  return amplitude * (0.5f * std::sin(0.9f * x) * std::cos(0.7f * z) + 0.3f * std::sin(2.1f * x + 1.3f * z) +
                      0.2f * std::cos(3.7f * z - 0.4f * x));
}

TriangleMeshCollider* TestCourse::Build(Node* parent, int xCount, int zCount, float cell, float amplitude) {
  Node* n = parent->AddChild("Course");
  std::vector<Vector3> positions;
  std::vector<int> indices;
  positions.reserve((size_t)(xCount + 1) * (zCount + 1));
  float x0 = -0.5f * cell * xCount, z0 = -0.5f * cell * zCount;
  for (int j = 0; j <= zCount; ++j)
    for (int i = 0; i <= xCount; ++i) {
      float x = x0 + cell * i, z = z0 + cell * j;
      positions.push_back({x, Height(x, z, amplitude), z});
    }
  for (int j = 0; j < zCount; ++j)
    for (int i = 0; i < xCount; ++i) {
      // Corners a and b lie on row j, c and d on the next. With xCount = 24, the first cell of row
      // 1 has 25, 26, 50 and 51. Both triangles wind so that their normals point up.
      int a = j * (xCount + 1) + i, b = a + 1, c = a + xCount + 1, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  auto* mesh = n->AddComponent<TriangleMeshCollider>();
  mesh->SetMesh(std::move(positions), std::move(indices));
  return mesh;
}
