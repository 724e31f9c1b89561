/*
 * Builds road meshes from short chains of control points and checks their geometry, distance
 * queries, gaps and refusal of bad settings. Tests adjust the terrain or its points first and then
 * call ManualStart, which reads those settings as it builds, so the order matters. Vertices run
 * row after row along the course and left to right within a row; the index arithmetic below relies
 * on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>

#include "engine/Node.h"
#include "engine/physics/TriangleMeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/terrain/RouteTerrain.h"
#include "game/terrain/RouteTerrainPoint.h"

namespace {
// A course under a root node with control points at the given positions.
struct Course {
  Node root{"Level"};
  RouteTerrain* terrain;
  std::vector<RouteTerrainPoint*> points;
  // Sets up nodes without building, which leaves room to change settings before ManualStart. The
  // names P0, P1 and so on are the ones error messages quote.
  explicit Course(std::vector<Vector3> positions) {
    Node* t = root.AddChild("Terrain");
    terrain = t->AddComponent<RouteTerrain>();
    for (size_t i = 0; i < positions.size(); ++i) {
      Node* p = t->AddChild("P" + std::to_string(i));
      p->localPosition = positions[i];
      points.push_back(p->AddComponent<RouteTerrainPoint>());
    }
  }
  int TriangleCount() const { return (int)terrain->GetMesh()->GetTriangles(0).size() / 3; }
};
}  // namespace

TEST(RouteTerrain, StraightCourseRowsAndQueries) {
  Course c({{0, 0, 0}, {0, 0, 10}});
  c.terrain->ManualStart(false);
  // A length of 10 gives rows at 0 to 9, and 128 cells across need 129 vertices, 1290 in all. Ten
  // rows enclose nine strips.
  EXPECT_EQ(c.terrain->GetMesh()->VertexCount(), 10 * 129);
  EXPECT_EQ(c.TriangleCount(), 9 * 128 * 2);
  EXPECT_EQ(c.terrain->GetMesh()->Name(), "RouteTerrain");
  // The cross-section is a half-circle of arc length 128, so its radius is 128 / pi, about 40.74,
  // and the width is twice that.
  EXPECT_NEAR(c.terrain->GetRoadWidth(3), 256.0f / Mathf::PI, 1e-3f);
  EXPECT_FLOAT_EQ(c.terrain->GetProgress(10), 1.0f);
  EXPECT_GT(c.terrain->GetProgress(12), 1.0f);
  EXPECT_NEAR(c.terrain->GetParameterizedPosition({3, 5, 4}), 4.0f, 1e-3f);
  Quaternion pose = c.terrain->CalcInterpolatedPose({0, 0, 4}, 4);
  Vector3 f = pose * Vector3::forward();
  EXPECT_NEAR(f.z, 1.0f, 1e-4f);
  // The centre line of a flat, unbumped course lies on the control line.
  EXPECT_NEAR(c.terrain->GetRoadCenter(5).z, 5.0f, 1e-4f);
}

TEST(RouteTerrain, CentreOfTheArcLiesOnTheRoadAndEdgesRise) {
  Course c({{0, 0, 0}, {0, 0, 10}});
  for (auto* p : c.points) p->bumpFactor = 0;
  // Four cells make five vertices per row: in row 0, index 0 is the left edge, 2 the centre and 4
  // the right edge.
  c.terrain->xMeshGridCount = 4;
  c.terrain->ManualStart(false);
  const auto& v = c.terrain->GetMesh()->Vertices();
  EXPECT_NEAR(v[2].y, 0.0f, 1e-3f);        // centre of row 0
  EXPECT_NEAR(v[0].y, 128.0f / Mathf::PI, 1e-2f);  // a half-circle: the edges at the arc's height
  EXPECT_LT(v[0].x, v[4].x);               // vertex 0 lies on the left
}

TEST(RouteTerrain, GapLeavesStripsOutUntilTheNextPoint) {
  Course c({{0, 0, 0}, {0, 0, 4}, {0, 0, 8}, {0, 0, 12}});
  // A strip belongs to the stretch its later row lies in, so the one from row 3 to 4 goes missing
  // while the one from 7 to 8 stays. Seven strips of 2 cells remain, 28 triangles.
  c.points[1]->isGap = true;
  c.terrain->xMeshGridCount = 2;
  c.terrain->ManualStart(false);
  // Rows at 0..11; strips end at rows 1..11; those ending at rows 4..7 are missing.
  EXPECT_EQ(c.TriangleCount(), (11 - 4) * 2 * 2);
}

// The coarse surface loose obstacles roll on: the mesh's own vertices, every fourth column with
// both edges, cells at most 2.3 long, and road exactly where the drawn road is (here rows 0.5
// apart from 0 to 11.5, the strips ending at rows 8 to 15 missing for the gap).
TEST(RouteTerrain, TheCoarseSurfaceTakesTheMeshsOwnVerticesAndKeepsItsGaps) {
  Course c({{0, 0, 0}, {0, 0, 4}, {0, 0, 8}, {0, 0, 12}});
  c.points[1]->isGap = true;
  for (auto* p : c.points) p->tangentGridSize = 0.5f;
  c.terrain->xMeshGridCount = 8;
  c.terrain->collider = c.terrain->GetNode()->AddComponent<TriangleMeshCollider>();
  c.terrain->ManualStart(false);
  const std::vector<int>& coarse = c.terrain->collider->CoarseIndices();
  // Has to equal xMeshGridCount + 1, since dividing an index by it gives the row and the remainder
  // gives the column.
  const int columns = 9;
  // A triangle's strip as (first row, last row).
  auto strip = [&](const std::vector<int>& indices, size_t t) {
    auto [lo, hi] = std::minmax({indices[t] / columns, indices[t + 1] / columns, indices[t + 2] / columns});
    return std::make_pair(lo, hi);
  };
  std::set<int> road;
  const std::vector<int>& fine = c.terrain->collider->Indices();
  for (size_t t = 0; t < fine.size(); t += 3) road.insert(strip(fine, t).second);
  std::set<std::pair<int, int>> strips;
  for (size_t t = 0; t < coarse.size(); t += 3) {
    for (size_t k = t; k < t + 3; ++k) EXPECT_EQ(coarse[k] % columns % 4, 0) << coarse[k];
    strips.insert(strip(coarse, t));
  }
  // The set folds a strip's triangles together, so comparing sizes shows up duplicates and holes:
  // 4 strips of 2 cells make 48 indices.
  EXPECT_EQ(coarse.size(), strips.size() * 2 * 2 * 3);
  // Four rows of 0.5 make a cell 2 long; a fifth would reach 2.5 and pass the limit. The second
  // strip has only three rows because the road stops at row 7.
  EXPECT_EQ(strips, (std::set<std::pair<int, int>>{{0, 4}, {4, 7}, {15, 19}, {19, 23}}));
  std::set<int> covered;
  // A fine strip is recorded by its last row, so lo itself is left out: {4, 7} covers 5, 6 and 7.
  for (auto [lo, hi] : strips)
    for (int r = lo + 1; r <= hi; ++r) covered.insert(r);
  EXPECT_EQ(covered, road);
}

TEST(RouteTerrain, InactivePointsAreIgnoredAndFlipMirrorsZ) {
  Course c({{0, 0, 0}, {50, 0, 5}, {0, 0, 10}});
  c.points[1]->GetNode()->SetActive(false);
  c.terrain->ManualStart(true);
  EXPECT_NEAR(c.terrain->GetRoadCenter(5).x, 0.0f, 1e-4f);
  // Flipping mirrors the position but not the distance, which still counts up from 0.
  EXPECT_NEAR(c.terrain->GetRoadCenter(10).z, -10.0f, 1e-4f);
}

TEST(RouteTerrain, TooManyVerticesIsAnError) {
  Course c({{0, 0, 0}, {0, 0, 1000}});
  // 1000 rows of 129 vertices make 129000. A settings refusal is an invalid_argument, which this
  // handler would not catch, so the length must pass those checks and fail on the vertex count.
  try {
    c.terrain->ManualStart(false);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("65536頂点超えた!"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find(" / 1000"), std::string::npos);
  }
}

TEST(RouteTerrain, SettingsOutsideTheirRangeAreRefusedBeforeBuilding) {
  struct Case {
    void (*spoil)(Course&);
    const char* message;
  };
  const Case cases[] = {
      {[](Course& c) { c.terrain->octaves = 2000000000; }, "RouteTerrain: octaves 2e+09 is outside the allowed range 0 to 64"},
      {[](Course& c) { c.terrain->xMeshGridCount = 0; }, "xMeshGridCount 0 is outside the allowed range 1 to 1024"},
      {[](Course& c) { c.terrain->persistence = NAN; }, "persistence nan is outside"},
      {[](Course& c) { c.terrain->yScale = INFINITY; }, "yScale inf is outside"},
      {[](Course& c) { c.points[1]->tangentGridSize = 0; }, "RouteTerrainPoint 'P1': tangentGridSize 0 is outside"},
      {[](Course& c) { c.points[0]->sectorAngle = 0; }, "RouteTerrainPoint 'P0': sectorAngle 0 is outside"},
      {[](Course& c) { c.points[0]->width = -1; }, "width -1 is outside"},
      {[](Course& c) { c.points[1]->GetNode()->localPosition = {0, 0, 1e30f}; }, "position.z 1e+30 is outside"},
      {[](Course& c) { c.points[1]->GetNode()->localPosition = {}; }, "the course's points all lie at one place"},
      {[](Course& c) { c.points[1]->GetNode()->SetActive(false); }, "at least 2 RouteTerrainPoint, found 1"},
  };
  for (const Case& k : cases) {
    // A fresh course per case keeps one spoiled setting from leaking into the next, and the empty
    // result first proves that the message comes from the spoiling.
    Course c({{0, 0, 0}, {0, 0, 20}});
    EXPECT_EQ(c.terrain->CheckSettings(), "");
    k.spoil(c);
    EXPECT_NE(c.terrain->CheckSettings().find(k.message), std::string::npos) << c.terrain->CheckSettings();
    EXPECT_THROW(c.terrain->ManualStart(false), std::invalid_argument) << k.message;
  }
}

TEST(RouteTerrain, ADrawnLeadInRunsBehindTheStartAndMeetsTheFirstRow) {
  Course c({{0, 0, 0}, {0, 0, 10}});
  c.terrain->xMeshGridCount = 8;
  c.terrain->meshRenderer = c.terrain->GetNode()->AddComponent<MeshRenderer>();
  c.terrain->ManualStart(false);
  const Mesh& course = *c.terrain->GetMesh();
  ASSERT_TRUE(c.terrain->GetLeadInMesh());
  const Mesh& lead = *c.terrain->GetLeadInMesh();
  EXPECT_EQ(course.VertexCount(), 10 * 9);  // the course itself, and so its collider, is unchanged
  const auto& lv = lead.Vertices();
  const auto& cv = course.Vertices();
  ASSERT_EQ(lv.size() % 9, 0u);
  // The lead-in's rows run towards the start, so its last row is the seam and must match the
  // course's row 0 vertex by vertex.
  size_t last = lv.size() - 9;
  for (int j = 0; j < 9; ++j) EXPECT_NEAR((lv[last + j] - cv[j]).Magnitude(), 0.0f, 1e-4f) << j;
  // With nine columns, index 4 is the centre of the lead-in's farthest row.
  EXPECT_NEAR(lv[4].z, -RouteTerrain::kLeadInLength, 1.0f);
  EXPECT_EQ(lead.GetTriangles(0).size(), (lv.size() / 9 - 1) * 8 * 6);
}
