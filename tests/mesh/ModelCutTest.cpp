#include <gtest/gtest.h>

#include <tuple>

#include "engine/Log.h"
#include "mesh/CutCheck.h"
#include "mesh/Model.h"
#include "mesh/ModelGenerator.h"

namespace {
// An axis-aligned closed box from min to max, six quads with outward normals.
std::unique_ptr<Model> Box(Vector3 lo, Vector3 hi) {
  std::vector<Vector3> p;
  for (int i = 0; i < 8; ++i) p.emplace_back(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(Model::PrimitiveType::Quads,
                     std::vector<int>{0, 2, 3, 1, 4, 5, 7, 6, 0, 4, 6, 2, 1, 3, 7, 5, 0, 1, 5, 4, 2, 6, 7, 3});
  return std::make_unique<Model>("box", p, std::span<const Vector3>(), std::span<const Vector4>(),
                                 std::span<const Vector2>(), std::span<const Color32>(), lists);
}

struct Pieces {
  Model front{"f"}, back{"b"};
};

std::vector<const Face*> FacesIn(const Model& m, int list) {
  std::vector<const Face*> out;
  for (const Face* f : m.Faces())
    if (f->PrimitiveListIndex() == list) out.push_back(f);
  return out;
}
}  // namespace

TEST(ModelCut, BoxIsOutwardAndClosed) {
  auto box = Box({-1, -1, -1}, {1, 1, 1});
  EXPECT_TRUE(box->IsClosed(true));
  EXPECT_FLOAT_EQ(box->CalcVolume(), 8.0f);
}

TEST(ModelCut, PlaneMissingTheModelCopiesEverythingToOneSide) {
  auto box = Box({-1, -1, -1}, {1, 1, 1});
  Pieces p;
  box->Cut(p.front, p.back, Plane({0, 1, 0}, -5), 0, 1, {0, 0}, 1);
  EXPECT_EQ(p.front.FaceCount(), 0);
  EXPECT_EQ(p.back.FaceCount(), 6);
  EXPECT_TRUE(p.back.IsClosed(true));
  EXPECT_TRUE(FacesIn(p.back, 1).empty());
}

TEST(ModelCut, CapsuleCutAcrossItsMiddleGetsOneCarvedCapPerPiece) {
  const int corners = 8;
  auto capsule = ModelGenerator::GenerateCapsule("c", {0, 1, 0}, 0.5f, 1, 0.2f, corners, 1, {0, 1}, {0.05f, 0.95f});
  capsule->SharpenEdges();
  Plane plane({0, 1, 0}, -0.05f);
  Pieces p;
  capsule->Cut(p.front, p.back, plane, 0, 1, {0.5f, 1}, 0);
  for (auto [piece, normal] : {std::pair{&p.front, -plane.normal}, std::pair{&p.back, plane.normal}}) {
    EXPECT_TRUE(piece->IsClosed(true));
    EXPECT_TRUE(piece->Validate());
    auto caps = FacesIn(*piece, 1);
    ASSERT_EQ((int)caps.size(), corners - 2);
    for (const Face* f : caps) {
      EXPECT_EQ(f->EdgeCount(), 3);
      EXPECT_EQ(f->Normal(), normal);
      const HalfEdge* e = f->FirstEdge();
      for (int i = 0; i < 3; ++i, e = e->Next()) {
        EXPECT_NEAR(plane.GetDistanceToPoint(e->BeginPosition()), 0.0f, 1e-6f);
        EXPECT_EQ(e->Begin()->Normal(), normal);
        EXPECT_EQ(e->Begin()->Uv(), Vector2(0.5f, 1));  // uvScale 0
      }
    }
  }
  EXPECT_NEAR(p.front.CalcVolume() + p.back.CalcVolume(), capsule->CalcVolume(), 1e-6f);
}

TEST(ModelCut, PlaneThroughCornersMakesNoVertexThere) {
  // A tilted plane through both poles of the octahedron: the poles lie on it and are shared by
  // both pieces; only the two crossed equator edges get new points.
  auto sphere = ModelGenerator::GenerateOctahedoronBasedSphere("s", 1, 1, {0, 1}, {0, 1});
  Pieces p;
  sphere->Cut(p.front, p.back, Plane(Vector3(1, 0, 0.3f).Normalized(), 0), 0, 1, {0, 0}, 1);
  for (Model* m : {&p.front, &p.back}) {
    EXPECT_TRUE(m->IsClosed(true));
    EXPECT_TRUE(m->Validate());
    int nearPole = 0;
    for (const VertexPosition* q : m->VertexPositions())
      nearPole += (q->Value() - Vector3(0, 1, 0)).Magnitude() < 0.1f;
    EXPECT_EQ(nearPole, 1);
    EXPECT_EQ(m->VertexPositions().size(), 6u);  // both poles, two crossings, two own corners
  }
}

TEST(ModelCut, PlaneAlongARingOfEdgesBuildsNoCap) {
  // Ring 0 of this capsule lies at y = 0.5 - 0.2 / 2 = 0.4 exactly.
  auto capsule = ModelGenerator::GenerateCapsule("c", {0, 1, 0}, 0.5f, 1, 0.2f, 6, 2, {0, 1}, {0, 1});
  float ringY = capsule->Vertices()[1]->Position().y;
  Pieces p;
  capsule->Cut(p.front, p.back, Plane({0, 1, 0}, -ringY), 0, 1, {0, 0}, 1);
  EXPECT_TRUE(FacesIn(p.front, 1).empty());
  EXPECT_TRUE(FacesIn(p.back, 1).empty());
  EXPECT_FALSE(p.front.IsClosed(true));
  EXPECT_FALSE(p.back.IsClosed(true));
  EXPECT_EQ(p.front.FaceCount() + p.back.FaceCount(), capsule->FaceCount());
}

TEST(ModelCut, FaceInThePlaneGoesBackWhenItsNormalPointsAlongThePlaneNormal) {
  std::vector<Vector3> quad{{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(Model::PrimitiveType::Quads, std::vector<int>{0, 1, 2, 3});
  Model m("quad", quad, {}, {}, {}, {}, lists);
  ASSERT_EQ(m.Faces()[0]->Normal(), Vector3(0, 1, 0));
  for (float sign : {1.0f, -1.0f}) {
    Pieces p;
    m.Cut(p.front, p.back, Plane({0, sign, 0}, 0), 0, 1, {0, 0}, 1);
    EXPECT_EQ(p.back.FaceCount(), sign > 0 ? 1 : 0);
    EXPECT_EQ(p.front.FaceCount(), sign > 0 ? 0 : 1);
  }
}

TEST(ModelCut, CapUvsProjectAroundTheCapCentre) {
  auto box = Box({-1, -1, -3}, {3, 1, 1});  // 4 wide in x, 4 deep in z, centre (1, ., -1)
  Pieces p;
  box->Cut(p.front, p.back, Plane({0, 1, 0}, 0), 0, 1, {0.5f, 0.25f}, 1);
  for (Model* m : {&p.front, &p.back}) {
    float lo = 1e9f, hi = -1e9f;
    for (const Face* f : FacesIn(*m, 1)) {
      const HalfEdge* e = f->FirstEdge();
      for (int i = 0; i < f->EdgeCount(); ++i, e = e->Next()) {
        lo = std::min(lo, e->Begin()->Uv().x);
        hi = std::max(hi, e->Begin()->Uv().x);
      }
    }
    EXPECT_FLOAT_EQ(lo, 0.5f - 2.0f) << m->Name();
    EXPECT_FLOAT_EQ(hi, 0.5f + 2.0f) << m->Name();
  }
}

TEST(ModelCut, FacesSharingACrossingEdgeShareTheInterpolatedPoint) {
  auto sphere = ModelGenerator::GenerateOctahedoronBasedSphere("s", 1, 3, {0, 1}, {0, 1});
  Plane plane = Plane::FromNormalAndPoint({0.3f, 1, 0.2f}, {0, 0.1f, 0});
  Pieces p;
  sphere->Cut(p.front, p.back, plane, 0, 1, {0, 0}, 1);
  // Every section position is used by exactly two side faces of a piece and one vertex object
  // per source vertex pair; its twin edges exist, so the piece is closed.
  EXPECT_TRUE(p.front.IsClosed(true));
  EXPECT_TRUE(p.back.IsClosed(true));
  CutData data;
  Vertex* a = sphere->Vertices()[1];
  Vertex* b = sphere->Vertices()[2];
  Vertex* ab = data.CreateLerpVertex(a, b, 0.25f);
  EXPECT_EQ(data.CreateLerpVertex(b, a, 0.75f), ab);
  Vertex seamCopy(*b);  // another vertex at b's position: same point, own vertex
  Vertex* other = data.CreateLerpVertex(a, &seamCopy, 0.25f);
  EXPECT_NE(other, ab);
  EXPECT_EQ(other->VertexPosition(), ab->VertexPosition());
  EXPECT_EQ(*data.signedDistances.Find(ab->Position()), 0.0f);
}

TEST(ModelCut, OpenModelsReportAnUnclosedLoopAndGoOn) {
  std::vector<Vector3> quad{{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(Model::PrimitiveType::Quads, std::vector<int>{0, 1, 2, 3});
  Model m("quad", quad, {}, {}, {}, {}, lists);
  LogCapture log;
  Pieces p;
  m.Cut(p.front, p.back, Plane({1, 0, 0}, 0), 0, 1, {0, 0}, 1);
  EXPECT_TRUE(log.Contains("Not looped.", LogType::Warning));
  EXPECT_EQ(p.front.FaceCount(), 1);
  EXPECT_EQ(p.back.FaceCount(), 1);
}

TEST(ModelCut, WalkBoundsRaiseTheirErrors) {
  {
    // 101 separate boxes in a row: 101 section loops on each piece.
    std::vector<Vector3> p;
    std::vector<int> quads;
    auto box = Box({0, 0, 0}, {1, 1, 1});
    std::vector<Vector3> v;
    std::vector<Model::PrimitiveList> tri;
    box->ToArrays(v, nullptr, nullptr, nullptr, nullptr, tri);
    std::vector<int> indices;
    for (int k = 0; k < 101; ++k) {
      for (Vector3 q : v) p.push_back(q + Vector3(2.0f * (float)k, 0, 0));
      for (int i : tri[0].Indices()) indices.push_back(i + 8 * k);
    }
    std::vector<Model::PrimitiveList> lists;
    lists.emplace_back(Model::PrimitiveType::Triangles, indices);
    Model row("row", p, {}, {}, {}, {}, lists);
    Pieces pieces;
    try {
      row.Cut(pieces.front, pieces.back, Plane({0, 1, 0}, -0.5f), 0, 1, {0, 0}, 1);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Infinite loop");
    }
  }
  {
    // A section of 1200 corners needs more than 1000 rotation steps in one loop search.
    auto capsule = ModelGenerator::GenerateCapsule("c", {0, 1, 0}, 0.5f, 1, 0.2f, 1200, 1, {0, 1}, {0, 1});
    Pieces pieces;
    try {
      capsule->Cut(pieces.front, pieces.back, Plane({0, 1, 0}, 0), 0, 1, {0, 0}, 1);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Infinite loop detected.");
    }
  }
}

TEST(ModelCut, TrippedBoundsAreNamedAndCanBeLiftedForOfflineUse) {
  // Each bound made small enough to trip on a capsule of 40 sides cut across its middle.
  auto capsule = ModelGenerator::GenerateCapsule("c", {0, 1, 0}, 0.5f, 1, 0.2f, 40, 1, {0, 1}, {0, 1});
  struct Case {
    CutBounds bounds;
    const char* text;
    const char* bound;
  };
  const Case cases[] = {
      {{.faceWalk = 1}, "BAKANA", "1 corners per face walk"},
      {{.rotationSteps = 39}, "Infinite loop detected.", "39 rotation steps per section loop"},
      {{.loopsPerPiece = 0}, "Infinite loop", "0 section loops per piece"},
      {{.carvings = 5}, "Infinite loop", "5 carvings per cap"},
  };
  for (const Case& c : cases) {
    Pieces pieces;
    try {
      capsule->Cut(pieces.front, pieces.back, Plane({0, 1, 0}, 0), 0, 1, {0, 0}, 1, c.bounds);
      ADD_FAILURE() << c.bound;
    } catch (const CutBounds::Exceeded& e) {
      EXPECT_STREQ(e.what(), c.text);
      EXPECT_EQ(e.Bound(), c.bound);
    }
  }
  // The section of 1200 corners that trips the game's bound cuts soundly without bounds.
  auto fine = ModelGenerator::GenerateCapsule("c", {0, 1, 0}, 0.5f, 1, 0.2f, 1200, 1, {0, 1}, {0, 1});
  Pieces pieces;
  fine->Cut(pieces.front, pieces.back, Plane({0, 1, 0}, 0), 0, 1, {0, 0}, 1, CutBounds::Unbounded());
  EXPECT_TRUE(pieces.front.IsClosed(true));
  EXPECT_TRUE(pieces.back.IsClosed(true));
  EXPECT_NEAR(pieces.front.CalcVolume() + pieces.back.CalcVolume(), fine->CalcVolume(), 1e-4f);
}

TEST(ModelCut, PlaneWithinRoundingOfACornerMakesNoEdgeShorterThanValidationAllows) {
  // The plane passes 1e-7 beside the top pole of an octahedron (the pole on the front side), so
  // the crossings on the pole's edges lie closer to it than the near-equality distance: they
  // become the pole itself, which then lies on the section.
  struct Case {
    Vector3 normal;
    int frontFaces;  // -1: not checked
  };
  for (Case c : {Case{{0, 1, 0}, 0}, Case{{1, 1, 0}, -1}, Case{{0.3f, 1, -0.6f}, -1}}) {
    auto sphere = ModelGenerator::GenerateOctahedoronBasedSphere("s", 1, 1, {0, 1}, {0, 1});
    Vector3 n = c.normal.Normalized();
    Plane plane(n, -Vector3::Dot(n, Vector3(0, 1, 0)) + 1e-7f);
    ASSERT_GT(plane.GetDistanceToPoint({0, 1, 0}), 0.0f);
    Pieces p;
    sphere->Cut(p.front, p.back, plane, 0, 1, {0, 0}, 1);
    if (c.frontFaces >= 0) {
      EXPECT_EQ(p.front.FaceCount(), c.frontFaces);
    }
    for (const Model* m : {&p.front, &p.back}) {
      std::string report;
      EXPECT_TRUE(m->Validate(&report)) << report;
      EXPECT_TRUE(m->IsClosed(true));
      EXPECT_TRUE(m->IsAllFaceConvex());
    }
    EXPECT_NEAR(p.front.CalcVolume() + p.back.CalcVolume(), sphere->CalcVolume(), 1e-5f);
  }
}

TEST(ModelCut, StarCutAlongItsAxisThroughInnerCornersStaysSound) {
  // The plane holds the axis and two opposite inner corners of a 4-point star, where the
  // section of each piece pinches.
  LogCapture log;
  auto star = ModelGenerator::GenerateStarCylinder("s", {0, 1, 0}, 1, 0.3f, 4, 1, 1, {0, 1}, {0, 1});
  Vector3 inner = star->Vertices()[4]->Position();
  Plane plane = Plane::FromNormalAndPoint(Vector3::Cross({0, 1, 0}, inner).Normalized(), inner);
  std::unique_ptr<Model> front, back;
  bool cutError = false;
  int slivers = 0;
  EXPECT_EQ(CutCheck::CheckCut(*star, plane, 0, 1, front, back, cutError, slivers), "");
  EXPECT_FALSE(cutError);
}

TEST(ModelCut, ReusedWorkingDataLeavesNothingBehindForTheNextCut) {
  // The working data of a thread's cuts is reused: a cut after a larger one, and a cut inside a
  // lease already taken, must give exactly the pieces a first cut gives.
  auto small = ModelGenerator::GenerateCapsule("c", {0, 1, 0}, 0.5f, 1, 0.2f, 7, 2, {0, 1}, {0.05f, 0.95f});
  auto large = ModelGenerator::GenerateOctahedoronBasedSphere("s", 1, 12, {0, 1}, {0, 1});
  Plane plane = Plane::FromNormalAndPoint(Vector3(0.2f, 1, 0.4f).Normalized(), {0.01f, 0.05f, 0});
  auto fingerprints = [&](const Model& m) {
    Pieces p;
    m.Cut(p.front, p.back, plane, 0, 1, {0.5f, 1}, 1);
    return std::pair{CutCheck::Fingerprint(p.front), CutCheck::Fingerprint(p.back)};
  };
  auto first = fingerprints(*small);
  fingerprints(*large);
  EXPECT_EQ(fingerprints(*small), first);
  CutData::Lease held;  // the next cut gets working data of its own
  EXPECT_EQ(fingerprints(*small), first);
  // A cut that stopped with an error leaves nothing behind either.
  auto capsule = ModelGenerator::GenerateCapsule("c", {0, 1, 0}, 0.5f, 1, 0.2f, 1200, 1, {0, 1}, {0, 1});
  Pieces broken;
  EXPECT_THROW(capsule->Cut(broken.front, broken.back, Plane({0, 1, 0}, 0), 0, 1, {0, 0}, 1), std::runtime_error);
  EXPECT_EQ(fingerprints(*small), first);
}

TEST(ModelCut, CornerACrossingFallsOntoIsOnThePlaneForEveryFaceAroundIt) {
  // A tetrahedron whose apex lies 5e-6 in front of the plane y = 0, its edges down to the base at
  // different slopes: the crossing on the edge to the first base corner falls within the
  // near-equality distance of the apex, the one on the longer edge to the second (1.5e-5 away)
  // does not. The apex is then on the plane for every face around it, so no face keeps that second
  // crossing point as a corner on the straight line between the apex and the base (where rounding
  // may bend it the wrong way): the whole tetrahedron goes to the back piece, as it was. The third
  // base corner lies below the plane, or on it.
  for (float thirdY : {-1.0f, 0.0f}) {
    const Vector3 apex(0, 5e-6f, 0);
    std::vector<Vector3> p = {apex, {0.3f, -1, 0}, {-2.8f, -1, 0.5f}, {0, thirdY, -1}};
    Vector3 centre = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
    std::vector<int> indices;
    for (auto [a, b, c] : {std::tuple{0, 1, 2}, std::tuple{0, 2, 3}, std::tuple{0, 3, 1}, std::tuple{1, 3, 2}}) {
      bool outward = Vector3::Dot(Vector3::Cross(p[b] - p[a], p[c] - p[b]), p[a] - centre) > 0;
      indices.insert(indices.end(), {a, outward ? b : c, outward ? c : b});
    }
    std::vector<Model::PrimitiveList> lists;
    lists.emplace_back(Model::PrimitiveType::Triangles, indices);
    Model tetrahedron("t", p, {}, {}, {}, {}, lists);
    ASSERT_TRUE(tetrahedron.IsClosed(true));
    Pieces pieces;
    tetrahedron.Cut(pieces.front, pieces.back, Plane({0, 1, 0}, 0), 0, 1, {0, 0}, 1);
    EXPECT_EQ(pieces.front.FaceCount(), 0) << thirdY;
    ASSERT_EQ(pieces.back.FaceCount(), 4) << thirdY;
    EXPECT_EQ(pieces.back.VertexPositions().size(), 4u) << thirdY;
    for (const Face* f : pieces.back.Faces()) {
      EXPECT_EQ(f->EdgeCount(), 3);
      EXPECT_EQ(CutCheck::ReflexHeight(*f), 0.0);
    }
    EXPECT_TRUE(pieces.back.IsClosed(true));
    EXPECT_TRUE(pieces.back.Validate());
    EXPECT_NEAR(pieces.back.CalcVolume(), tetrahedron.CalcVolume(), 1e-6f);
  }
}
