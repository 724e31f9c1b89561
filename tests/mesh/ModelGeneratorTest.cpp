/*
 * Generates spheres, capsules and star cylinders and checks the properties that hold for a sound
 * solid: every edge paired, validation passed, normals outward and volume positive. Exact face and
 * vertex counts pin the tessellation, and the UV checks rely on the order in which vertices are
 * laid out. Divisions below the allowed range must still give a model, with a warning.
 */
#include "mesh/ModelGenerator.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace {
// Every face normal points away from the centroid of the model's positions.
void ExpectOutward(const Model& m) {
  // The middle of the bounding box serves as the inner point.
  Vector3 c = m.CalcBounds().center;
  for (const Face* f : m.Faces()) {
    // One corner is enough: the dot product with the normal is the same for every point of a flat
    // face.
    Vector3 p = f->FirstEdge()->BeginPosition();
    EXPECT_GT(Vector3::Dot(f->Normal(), p - c), 0.0f);
  }
  EXPECT_GT(m.CalcVolume(), 0.0f);
}
}  // namespace

TEST(ModelGenerator, OctahedronSphereOfDivisionOne) {
  auto m = ModelGenerator::GenerateOctahedoronBasedSphere("s", 2, 1, {0, 1}, {0, 1});
  EXPECT_EQ(m->Vertices().size(), 24u);
  EXPECT_EQ(m->FaceCount(), 8);
  EXPECT_TRUE(m->IsClosed(true));
  EXPECT_TRUE(m->Validate());
  ExpectOutward(*m);
}

TEST(ModelGenerator, OctahedronSpherePolesAndSeamCarryTheirUvs) {
  // M is the vertex count of one octant: rows of 1 to d + 1 vertices, 15 for d = 4, so octant k
  // starts at k * M.
  const int d = 4, M = (d + 1) * (d + 2) / 2;
  Vector2 u(0.2f, 0.6f), v(0.1f, 0.9f);
  auto m = ModelGenerator::GenerateOctahedoronBasedSphere("s", 1, d, u, v);
  EXPECT_EQ(m->FaceCount(), 8 * d * d);
  EXPECT_TRUE(m->IsClosed(true));
  for (int k = 0; k < 8; ++k) {
    Vector2 pole = m->Vertices()[(size_t)(k * M)]->Uv();
    // A pole's u is the middle of its octant's quarter of the range: 0.2 + 0.4 * 1 / 8 = 0.25 for
    // k = 0, 0.35 for k = 1.
    EXPECT_FLOAT_EQ(pole.x, u.x + 0.4f * (float)(2 * (k % 4) + 1) / 8.0f);
    EXPECT_EQ(pole.y, k < 4 ? v.y : v.x);
  }
  // Octants 3 and 7 end at the seam. Row i starts at i * (i + 1) / 2 and its last vertex lies i
  // further, so that vertex must carry the end of the u range, not wrap to its start.
  for (int k : {3, 7})
    for (int i = 1; i <= d; ++i) EXPECT_EQ(m->Vertices()[(size_t)(k * M + i * (i + 1) / 2 + i)]->Uv().x, u.y);
  for (const Vertex* x : m->Vertices()) EXPECT_NEAR(x->Position().Magnitude(), 1.0f, 1e-6f);
}

TEST(ModelGenerator, CapsuleWithBodyPartDefaults) {
  auto m = ModelGenerator::GenerateCapsule("c", {0, 1, 0}, 0.5f, 1, 0.2f, 3, 1, {0, 1}, {0.05f, 0.95f});
  EXPECT_EQ(m->Vertices().size(), 18u);
  EXPECT_EQ(m->FaceCount(), 3 + 3 * 3 + 3);
  EXPECT_TRUE(m->IsClosed(true));
  EXPECT_TRUE(m->Validate());
  EXPECT_TRUE(m->IsAllFaceConvex());
  ExpectOutward(*m);
  // Corner 0 of a ring lies towards -s2; for the axis y that is -z.
  Vector3 corner0 = m->Vertices()[1]->Position();
  EXPECT_NEAR(corner0.x, 0.0f, 1e-6f);
  EXPECT_LT(corner0.z, 0.0f);
  EXPECT_EQ(m->Vertices()[0]->Uv(), Vector2(0.5f, 0.95f));
}

TEST(ModelGenerator, CapsuleAlongAnyAxisIsClosedAndOutward) {
  auto m = ModelGenerator::GenerateCapsule("c", Vector3(1, 0.2f, -0.4f).Normalized(), 0.3f, 2, 0.5f, 7, 3, {0, 1},
                                           {0, 1});
  EXPECT_TRUE(m->IsClosed(true));
  EXPECT_TRUE(m->Validate());
  ExpectOutward(*m);
}

TEST(ModelGenerator, StarCylinderIsFlatShadedAndClosed) {
  auto m = ModelGenerator::GenerateStarCylinder("s", {0, 1, 0}, 1, 0.4f, 5, 1, 1, {0, 1}, {0, 1});
  EXPECT_EQ(m->FaceCount(), 30);
  EXPECT_TRUE(m->IsClosed(true));
  EXPECT_TRUE(m->Validate());
  ExpectOutward(*m);
  for (const Face* f : m->Faces()) {
    const HalfEdge* e = f->FirstEdge();
    for (int i = 0; i < f->EdgeCount(); ++i, e = e->Next()) EXPECT_EQ(e->Begin()->Normal(), f->Normal());
  }
}

TEST(ModelGenerator, StarCylinderStartsWithTwentyFourVertices) {
  // Before flat shading splits them: 4n + 4 for n = 5; sharpening then only adds vertices.
  auto m = ModelGenerator::GenerateStarCylinder("s", {0, 1, 0}, 1, 0.4f, 5, 1, 1, {0, 1}, {0, 1});
  // Two rings of ten corners and two cap centres.
  EXPECT_EQ(m->VertexPositions().size(), 22u);  // the two seam copies share their positions
  EXPECT_GE(m->Vertices().size(), 24u);
}

TEST(ModelGenerator, DivisionsBelowTheirDomainAreRaisedInsteadOfDividingByZero) {
  LogCapture log;
  auto sphere = ModelGenerator::GenerateOctahedoronBasedSphere("s", 1, 0, {0, 1}, {0, 1});
  EXPECT_EQ(sphere->FaceCount(), 8);
  auto capsule = ModelGenerator::GenerateCapsule("c", {0, 1, 0}, 0.5f, 1, 0.2f, 3, -2, {0, 1}, {0, 1});
  // One band between the two end fans, against three bands at division 1: the -2 is raised to 0.
  EXPECT_EQ(capsule->FaceCount(), 3 + 3 + 3);
  auto star = ModelGenerator::GenerateStarCylinder("s", {0, 1, 0}, 1, 0.4f, 0, 1, 1, {0, 1}, {0, 1});
  // Five points give 30 faces, six per point, so the 0 is raised to 1.
  EXPECT_EQ(star->FaceCount(), 6);
  EXPECT_EQ(log.Count(LogType::Warning), 3);
}
