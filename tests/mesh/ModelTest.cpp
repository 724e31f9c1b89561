/*
 * Builds small models from index lists and checks the half-edge structure made from them. Edges
 * pair by position rather than by vertex, so texture seams and sharpened edges stay closed, while
 * an edge without a partner remains in the open-edge map. The tests then cover measures,
 * validation reports, bad input, export to arrays and meshes, and moving positions. The last ones
 * check vertex blending, face predicates and the position keys on which pairing depends.
 */
#include "mesh/Model.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace {
using PT = Model::PrimitiveType;

// Normals and tangents are passed as empty spans; UVs and colours are too unless a test gives
// them.
std::unique_ptr<Model> Build(std::vector<Vector3> positions, std::vector<int> triangles,
                             std::vector<Vector2> uvs = {}, std::vector<Color32> colors = {}) {
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(PT::Triangles, std::move(triangles));
  return std::make_unique<Model>("m", positions, std::span<const Vector3>(), std::span<const Vector4>(), uvs, colors,
                                 lists);
}

// A closed tetrahedron with outward faces.
std::unique_ptr<Model> Tetrahedron() {
  // Each of the six edges is walked once in each direction, such as 0 to 2 by the first face and 2
  // to 0 by the third, so all of them pair.
  return Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
}

// Counts k from the face's first edge, which begins at the first index given for the face.
Vector3 Corner(const Face& f, int k) {
  const HalfEdge* e = f.FirstEdge();
  for (int i = 0; i < k; ++i) e = e->Next();
  return e->BeginPosition();
}
}  // namespace

TEST(Model, EmptyModel) {
  Model m("empty");
  EXPECT_EQ(m.FaceCount(), 0);
  EXPECT_EQ(m.CalcSurfaceArea(), 0.0f);
  // With no edges at all there is none left open, so both forms of the check hold.
  EXPECT_TRUE(m.IsClosed(false));
  EXPECT_TRUE(m.IsClosed(true));
  EXPECT_EQ(m.CalcMaxDistanceFrom({1, 2, 3}), 0.0f);
  // The running extremes never move: the centre is 0 and the extents negative.
  EXPECT_EQ(m.CalcBounds().center, Vector3::zero());
  EXPECT_LT(m.CalcBounds().extents.x, 0.0f);
  EXPECT_TRUE(m.Validate());
}

TEST(Model, ClosedMeshPairsEveryEdgeAndValidates) {
  auto m = Tetrahedron();
  EXPECT_TRUE(m->OpenEdges().Empty());
  EXPECT_TRUE(m->IsClosed(false));
  EXPECT_TRUE(m->IsClosed(true));
  std::string report;
  EXPECT_TRUE(m->Validate(&report)) << report;
  EXPECT_TRUE(m->IsAllFaceConvex());
  EXPECT_NEAR(m->CalcVolume(), 1.0f / 6.0f, 1e-6f);
  // Three right triangles of area 0.5 and one equilateral triangle with sides of sqrt(2), whose
  // area is sqrt(3) / 2.
  EXPECT_NEAR(m->CalcSurfaceArea(), 1.5f + std::sqrt(3.0f) / 2.0f, 1e-5f);
  // Face normal (p0 - p_last) x (p1 - p0) points out: the face 0,2,1 lies in z = 0.
  EXPECT_EQ(m->Faces()[0]->Normal(), Vector3(0, 0, -1));
  Model::Bounds b = m->CalcBounds();
  EXPECT_EQ(b.center, Vector3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(b.extents, Vector3(0.5f, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(m->CalcMaxDistanceFrom({0, 0, 0}), 1.0f);
}

TEST(Model, SeamVerticesShareOnePositionAndTheirEdgesPair) {
  // Two triangles over the same edge, but with their own vertices there (a texture seam), and
  // a signed zero that must key like +0.
  auto m = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.0f, 0, 0}, {1, 0, 0}, {0, -1, 0}}, {0, 1, 2, 3, 5, 4},
                 {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0}, {0.7f, 0}, {0, 0.2f}});
  EXPECT_EQ(m->Vertices()[0]->VertexPosition(), m->Vertices()[3]->VertexPosition());
  EXPECT_EQ(m->Vertices()[1]->VertexPosition(), m->Vertices()[4]->VertexPosition());
  // Six vertices lie on four distinct positions.
  EXPECT_EQ(m->VertexPositions().size(), 4u);
  const HalfEdge* e = m->Faces()[0]->FirstEdge();  // 0 -> 1
  ASSERT_NE(e->Pair(), nullptr);
  EXPECT_EQ(e->Pair()->Face(), m->Faces()[1]);
  // Of the six edges, 0 -> 1 and 4 -> 3 run opposite ways between the same positions and pair,
  // which leaves four open.
  EXPECT_EQ(m->OpenEdges().Size(), 4u);
}

TEST(Model, ThirdEdgeOnTheSamePositionsStaysOpen) {
  // Pairing removes the key, so the third edge finds none and waits as an open edge.
  auto m = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 1, 2, 1, 0, 3, 0, 1, 4});
  const HalfEdge* third = m->Faces()[2]->FirstEdge();
  EXPECT_EQ(third->Pair(), nullptr);
  // The map is keyed by the two end positions, so the waiting edge is found without its vertices.
  EXPECT_EQ(*m->OpenEdges().Find(PositionPair({0, 0, 0}, {1, 0, 0})), third);
  EXPECT_EQ(m->Faces()[0]->FirstEdge()->Pair()->Face(), m->Faces()[1]);
  EXPECT_FALSE(m->IsClosed(true));
}

TEST(Model, CollinearFirstCornersGiveZeroNormalAndFailValidation) {
  auto m = Build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
  // Parallel edges have a zero cross product, and a face without a normal does not validate.
  EXPECT_EQ(m->Faces()[0]->Normal(), Vector3::zero());
  std::string report;
  EXPECT_FALSE(m->Validate(&report));
  EXPECT_EQ(report, "faces[0] is invalid.\n");
}

TEST(Model, ValidationReportsVerticesWithoutEdges) {
  auto m = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {0, 1, 2});
  std::string report;
  EXPECT_FALSE(m->Validate(&report));
  // No triangle uses vertex 3, so it has no edge.
  EXPECT_EQ(report, "vertices[3] is invalid.\n");
}

TEST(Model, ShortAttributeListsAreIgnoredAsAWhole) {
  auto m = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{1, 1}, {2, 2}}, {{9, 9, 9, 9}});
  for (const Vertex* v : m->Vertices()) {
    // Two UVs and one colour for three vertices: even vertex 0, for which a value was given, keeps
    // the defaults.
    EXPECT_EQ(v->Color(), Color32(0, 0, 0, 0));
    EXPECT_EQ(v->Uv(), Vector2(0, 0));
  }
}

TEST(Model, BadIndicesThrowInsteadOfReadingOutOfRange) {
  EXPECT_THROW(Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3}), std::out_of_range);
  std::vector<Vector3> p{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::vector<Model::PrimitiveList> lists;
  // A polygon list stores the corner count before the corners. Here it promises four and only
  // three follow.
  lists.emplace_back(PT::Polygons, std::vector<int>{4, 0, 1, 2});
  EXPECT_THROW(Model("m", p, {}, {}, {}, {}, lists), std::out_of_range);
}

TEST(Model, ExportFansFacesIntoTheirListsAndKeepsEmptyLists) {
  std::vector<Vector3> p{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(PT::Quads, std::vector<int>{0, 1, 2, 3});
  lists.emplace_back(PT::Triangles);
  lists.emplace_back(PT::Polygons, std::vector<int>{3, 4, 5, 6});
  Model m("m", p, {}, {}, {}, {}, lists);
  std::vector<Vector3> v;
  std::vector<Model::PrimitiveList> out;
  // Attributes that are not wanted are passed as null.
  m.ToArrays(v, nullptr, nullptr, nullptr, nullptr, out);
  EXPECT_EQ(v.size(), 7u);
  ASSERT_EQ(out.size(), 3u);
  // The quad is fanned around its first corner: 0, 1, 2 and 0, 2, 3.
  EXPECT_EQ(out[0].Indices(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  // The empty list keeps its place, so the later lists do not change their index.
  EXPECT_TRUE(out[1].Indices().empty());
  EXPECT_EQ(out[2].Indices(), (std::vector<int>{4, 5, 6}));

  Mesh mesh;
  m.FillMeshPNTT(mesh);
  EXPECT_EQ(mesh.SubMeshCount(), 3);
  EXPECT_EQ(mesh.VertexCount(), 7);
  EXPECT_EQ(mesh.Tangents().size(), 7u);
  EXPECT_TRUE(mesh.Colors().empty());
  // A model read back from its mesh is the same shape.
  Model again("again", mesh);
  // The quad comes back as two triangles, so there are three faces where the source model had two.
  EXPECT_EQ(again.FaceCount(), 3);
}

TEST(Model, SharpenEdgesGivesEveryCornerItsOwnFlatVertexAndStaysClosed) {
  auto m = Tetrahedron();
  m->SharpenEdges();
  // Four faces of three corners each, with nothing shared.
  EXPECT_EQ(m->Vertices().size(), 12u);
  EXPECT_TRUE(m->IsClosed(true));
  EXPECT_TRUE(m->Validate());
  for (const Face* f : m->Faces()) {
    const HalfEdge* e = f->FirstEdge();
    for (int i = 0; i < f->EdgeCount(); ++i, e = e->Next()) {
      EXPECT_EQ(e->Begin()->Normal(), f->Normal());
      // The edge after the pair begins at the same position as e, but in the neighbouring face, so
      // it must use another vertex.
      EXPECT_NE(e->Pair()->Next()->Begin(), e->Begin());
    }
  }
}

TEST(Model, NonConvexInputIsReportedAndKept) {
  // The capture must exist before the model is built, because the constructor does the logging.
  LogCapture log;
  // An arrow-shaped pentagon: the turn at the notch goes the other way.
  std::vector<Vector3> p{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0}, {0, 2, 0}};
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(PT::Polygons, std::vector<int>{5, 0, 1, 2, 3, 4});
  Model m("m", p, {}, {}, {}, {}, lists);
  EXPECT_TRUE(log.Contains("Not Convex", LogType::Warning));
  EXPECT_TRUE(log.Contains("closed=False"));
  EXPECT_EQ(m.FaceCount(), 1);
}

TEST(Model, PurtuabateMovesEveryPositionWithinWidthAndRekeys) {
  auto m = Tetrahedron();
  std::vector<Vector3> before;
  // The values are copied, since the position objects themselves are changed below.
  for (const VertexPosition* p : m->VertexPositions()) before.push_back(p->Value());
  m->Purtuabate(0.01f, 7);
  for (size_t i = 0; i < before.size(); ++i) {
    Vector3 d = m->VertexPositions()[i]->Value() - before[i];
    // The width bounds each axis separately, not the length of the move.
    EXPECT_LE(std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}), 0.01f);
    EXPECT_NE(d, Vector3::zero());
    Vertex probe;
    // The lookup must return the existing object under its new value. If the key were still the
    // old value, it would not be found there.
    EXPECT_EQ(m->GetOrCreateVertexPositionCopy(m->VertexPositions()[i]->Value(), &probe), m->VertexPositions()[i]);
  }
}

TEST(Vertex, LerpNormalisesAndClampsTheBlend) {
  Vertex a, b, v;
  a.SetNormal({1, 0, 0});
  b.SetNormal({0, 1, 0});
  a.SetColor({0, 10, 255, 255});
  b.SetColor({255, 11, 0, 255});
  a.SetTangent({1, 0, 0, 1});
  b.SetTangent({-1, 0, 0, -1});
  v.SetLerpExceptPosition(a, b, 0.5f);
  EXPECT_NEAR(v.Normal().x, 0.70710677f, 1e-6f);
  EXPECT_NEAR(v.Normal().y, 0.70710677f, 1e-6f);
  // Halfway between 0 and 255 is 127.5, stored as 127; between 10 and 11 it is 10.5, stored as 10.
  EXPECT_EQ(v.Color(), Color32(127, 10, 127, 255));  // truncated, not rounded
  EXPECT_EQ(v.Tangent(), Vector4::zero());           // opposite tangents cancel to zero
  v.SetLerpExceptPosition(a, b, 1.5f);
  // A blend of 1.5 is clamped to 1, which gives b's normal.
  EXPECT_EQ(v.Normal(), Vector3(0, 1, 0));
}

TEST(Face, ConvexityDegeneracyAndAreaFollowConsecutiveCorners) {
  std::vector<Vector3> p{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 0.000001f}};
  std::vector<Model::PrimitiveList> lists;
  // Two polygons in one list: a count of 4 with its corners, then a count of 5 with its own.
  lists.emplace_back(PT::Polygons, std::vector<int>{4, 0, 1, 2, 3, 5, 0, 1, 2, 3, 4});
  Model m("m", p, {}, {}, {}, {}, lists);
  const Face& square = *m.Faces()[0];
  const Face& withNearCorner = *m.Faces()[1];
  EXPECT_TRUE(square.IsConvex());
  EXPECT_FALSE(square.IsDegenerated());
  EXPECT_FLOAT_EQ(square.CalcSurfaceArea(), 1.0f);
  // The fifth corner lies only 1e-6 from the fourth, too close to count as a separate point.
  EXPECT_TRUE(withNearCorner.IsDegenerated());
  EXPECT_FALSE(withNearCorner.Validate());
  EXPECT_EQ(Corner(square, 2), Vector3(1, 1, 0));
}

TEST(KeyTypes, PositionPairIsCanonicalAndSignedZeroKeysAlike) {
  PositionPair a({1, 0, 0}, {0, 5, 0}), b({0, 5, 0}, {1, 0, 0});
  EXPECT_EQ(a, b);
  // The smaller position comes first whichever way the pair is given; x decides here, 0 before 1.
  EXPECT_EQ(a.p0, Vector3(0, 5, 0));
  EXPECT_EQ(PositionPair::Compare({0, 1, 2}, {0, 1, 3}), -1);
  EXPECT_EQ(PositionPair::Compare({0, 1, 2}, {-0.0f, 1, 2}), 0);
  // Both zeros compare equal, so they must hash alike, or equal keys could land in different slots
  // and never meet.
  EXPECT_EQ(Vector3ExactHash{}({-0.0f, 0, -0.0f}), Vector3ExactHash{}({0, 0, 0}));
  EXPECT_EQ(PositionPair::Hash{}(PositionPair({-0.0f, 0, 0}, {1, 1, 1})), PositionPair::Hash{}(PositionPair({0, 0, 0}, {1, 1, 1})));
  EXPECT_EQ(a.ToString(), "PositionPair (0.000, 5.000, 0.000):(1.000, 0.000, 0.000)");
}
