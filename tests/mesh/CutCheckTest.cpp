#include "mesh/CutCheck.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Log.h"

// Seeded random shapes and planes over three generations of cuts; cutcheck runs the same check
// for as long as asked.
TEST(CutCheck, RandomPlanesKeepEveryPieceClosedConvexAndVolumeTrue) {
  CutCheck::Result total;
  for (uint32_t seed = 1; seed <= 60; ++seed) total.Add(CutCheck::RunCase(seed));
  for (const auto& m : total.messages) ADD_FAILURE() << m;
  EXPECT_EQ(total.failures, 0);
  EXPECT_EQ(total.cutErrors, 0);
  EXPECT_GT(total.cuts, 60 * 3);
}

TEST(CutCheck, FingerprintsTellModelsApartBitForBit) {
  std::string description;
  auto a = CutCheck::RandomShape(4, description);
  auto b = CutCheck::RandomShape(4, description);
  EXPECT_EQ(CutCheck::Fingerprint(*a), CutCheck::Fingerprint(*b));
  b->Purtuabate(1e-6f);  // positions moved by rounding-sized amounts
  EXPECT_NE(CutCheck::Fingerprint(*a), CutCheck::Fingerprint(*b));
  auto c = CutCheck::RandomShape(4, description);
  Vector2 uv = c->Vertices()[3]->Uv();
  c->Vertices()[3]->SetUv(Vector2(uv.x, std::nextafter(uv.y, 2.0f)));  // one attribute, one bit
  EXPECT_NE(CutCheck::Fingerprint(*a), CutCheck::Fingerprint(*c));
  EXPECT_EQ(CutCheck::FingerprintCase(7), CutCheck::FingerprintCase(7));
  EXPECT_NE(CutCheck::FingerprintCase(7), CutCheck::FingerprintCase(8));
}

namespace {
// One polygon face in the plane z = 0, corners counter-clockwise seen from +z (normal +z).
std::unique_ptr<Model> Polygon(const std::vector<Vector3>& corners) {
  std::vector<int> indices = {(int)corners.size()};
  for (int i = 0; i < (int)corners.size(); ++i) indices.push_back(i);
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(Model::PrimitiveType::Polygons, indices);
  return std::make_unique<Model>("polygon", corners, std::span<const Vector3>(), std::span<const Vector4>(),
                                 std::span<const Vector2>(), std::span<const Color32>(), lists);
}
}  // namespace

TEST(CutCheck, ConvexityAllowsRoundingButCatchesTrulyReflexCorners) {
  struct Case {
    const char* what;
    std::vector<Vector3> corners;
    bool convex;
  };
  const Case cases[] = {
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true},
      {"straight corner", {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true},
      {"straight corner bent in by rounding", {{0, 0, 0}, {0.5f, 1e-7f, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true},
      {"corner pushed in", {{0, 0, 0}, {0.5f, 1e-4f, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false},
      // The face's own IsConvex does not look at its last corner.
      {"last corner pushed in", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.05f, 0.5f, 0}}, false},
  };
  LogCapture quiet;  // building a reflex face warns
  for (const Case& c : cases) {
    auto model = Polygon(c.corners);
    const Face& face = *model->Faces()[0];
    ASSERT_EQ(face.Normal(), Vector3(0, 0, 1)) << c.what;
    EXPECT_EQ(CutCheck::ReflexHeight(face) <= CutCheck::ReflexTolerance, c.convex) << c.what;
    int slivers = 0;
    std::string problems = CutCheck::CheckPiece(*model, Vector3(0, 0, 1), 1, slivers);
    EXPECT_EQ(problems.find("non-convex face") == std::string::npos, c.convex) << c.what << ": " << problems;
  }
  EXPECT_NEAR(CutCheck::ReflexHeight(*Polygon(cases[3].corners)->Faces()[0]), 1e-4, 1e-6);
}
