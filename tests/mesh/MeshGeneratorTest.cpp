/*
 * Checks generated cube-based spheres by their counts, radius, winding and UV placement, and pins
 * the division range that 16-bit indices allow.
 */
#include "mesh/MeshGenerator.h"

#include <gtest/gtest.h>

TEST(MeshGenerator, CubeSphereOfDivisionOne) {
  auto mesh = MeshGenerator::GenerateCubeBasedSphere("ball", {}, {}, 1);
  EXPECT_EQ(mesh->Name(), "ball");
  // Each of the six faces is a grid of 3 x 3 vertices, 6 * 9 = 54. Its 2 x 2 cells of two
  // triangles give 6 * 8 * 3 = 144 indices.
  EXPECT_EQ(mesh->VertexCount(), 54);
  ASSERT_EQ(mesh->SubMeshCount(), 1);
  const auto& idx = mesh->GetTriangles(0);
  EXPECT_EQ(idx.size(), 144u);
  for (Vector3 p : mesh->Vertices()) EXPECT_NEAR(p.Magnitude(), 0.5f, 1e-6f);
  // Triangles wind outward: Cross(p1 - p0, p2 - p0) points away from the centre.
  for (size_t i = 0; i < idx.size(); i += 3) {
    Vector3 p0 = mesh->Vertices()[idx[i]], p1 = mesh->Vertices()[idx[i + 1]], p2 = mesh->Vertices()[idx[i + 2]];
    // The corner sum is three times the centroid, so it points outward from the origin.
    EXPECT_GT(Vector3::Dot(Vector3::Cross(p1 - p0, p2 - p0), p0 + p1 + p2), 0.0f) << i;
  }
}

TEST(MeshGenerator, FaceUvRangesAndDivisionLimits) {
  std::vector<Vector2> offsets(6, Vector2(0.5f, 0.25f));
  std::vector<float> sizes(6, 0.5f);
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<uint16_t> idx;
  MeshGenerator::GenerateCubeBasedSphere(v, n, uv, idx, offsets, sizes, 2);
  EXPECT_EQ(uv[0], Vector2(0.5f, 0.25f));
  EXPECT_EQ(uv[24], Vector2(1.0f, 0.75f));  // the far corner of face 0 (row 4, column 4)
  MeshGenerator::GenerateCubeBasedSphere(v, n, uv, idx, {}, {}, 51);
  EXPECT_EQ(v.size(), 6u * 103 * 103);
  // Division 52 would need 6 * 105 * 105 = 66150 vertices, more than a uint16_t can index; 51
  // needs 63654.
  EXPECT_THROW(MeshGenerator::GenerateCubeBasedSphere(v, n, uv, idx, {}, {}, 52), std::invalid_argument);
  EXPECT_THROW(MeshGenerator::GenerateCubeBasedSphere(v, n, uv, idx, {}, {}, 0), std::invalid_argument);
  std::vector<uint16_t> three(3);
  EXPECT_EQ(MeshGenerator::SetTriangle(three, 0, 7, 8, 9), 3);
  EXPECT_EQ(three, (std::vector<uint16_t>{7, 8, 9}));
}
