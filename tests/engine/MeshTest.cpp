/*
 * Exercises a mesh as a store of vertices, attributes and triangle lists per submesh. Changes
 * raise a version number, data that does not fit is refused with an exception, and normals,
 * tangents and bounds are computed on request. Vertices go in first, because indices and
 * attributes are checked against their count.
 */
#include "engine/Mesh.h"

#include <gtest/gtest.h>

TEST(Mesh, EveryChangeBumpsTheVersion) {
  Mesh m("m");
  uint64_t v = m.Version();
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_GT(m.Version(), v);
  v = m.Version();
  std::vector<int> tri{0, 1, 2};
  m.SetTriangles(std::span<const int>(tri), 1);
  EXPECT_GT(m.Version(), v);
  // Filling submesh 1 directly also brings an empty submesh 0 into being.
  EXPECT_EQ(m.SubMeshCount(), 2);
  EXPECT_TRUE(m.GetTriangles(0).empty());
  v = m.Version();
  m.Clear();
  EXPECT_GT(m.Version(), v);
  EXPECT_EQ(m.VertexCount(), 0);
  EXPECT_EQ(m.SubMeshCount(), 0);
}

TEST(Mesh, RejectsIndicesAndAttributesThatDoNotFit) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Three vertices allow indices 0 to 2, and a triangle list needs a multiple of three.
  std::vector<int> outside{0, 1, 3}, negative{0, 1, -1}, partial{0, 1};
  EXPECT_THROW(m.SetTriangles(std::span<const int>(outside), 0), std::out_of_range);
  EXPECT_THROW(m.SetTriangles(std::span<const int>(negative), 0), std::out_of_range);
  EXPECT_THROW(m.SetTriangles(std::span<const int>(partial), 0), std::invalid_argument);
  EXPECT_THROW(m.SetNormals({{0, 0, 1}}), std::invalid_argument);
  // A new vertex count drops what no longer matches.
  m.SetUv({{0, 0}, {1, 0}, {0, 1}});
  m.SetVertices({{0, 0, 0}});
  EXPECT_TRUE(m.Uv().empty());
}

TEST(Mesh, RecalculatesNormalsTangentsAndBounds) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 3, 4}});
  std::vector<int> tri{0, 2, 1};
  m.SetTriangles(std::span<const int>(tri), 0);
  m.RecalculateNormals();
  EXPECT_EQ(m.Normals()[0], Vector3(0, 1, 0));  // Cross(p1 - p0, p2 - p0)
  EXPECT_EQ(m.Normals()[3], Vector3::zero());   // unused vertex
  m.SetUv({{0, 0}, {1, 0}, {0, 1}, {0, 0}});
  m.RecalculateTangents();
  EXPECT_EQ(m.Tangents()[0], Vector4(1, 0, 0, -1));  // u runs along +x, v along +z: mirrored
  m.RecalculateBounds();
  // The unused vertex (2,3,4) counts towards the bounds too.
  EXPECT_EQ(m.BoundsCenter(), Vector3(1, 1.5f, 2));
  EXPECT_EQ(m.BoundsSize(), Vector3(2, 3, 4));
}
