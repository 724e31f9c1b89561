// The plane cut of Model: sorting and splitting the faces, following the section loops, building
// and carving the caps.
#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Quaternion.h"
#include "mesh/MeshText.h"
#include "mesh/Model.h"

namespace {
constexpr int MaxFaceWalk = 9999;
constexpr int MaxRotationSteps = 1000;
constexpr int MaxLoopsPerPiece = 100;
constexpr int MaxCarvings = 999;
// A corner this close to the line through its neighbours counts as straight (model units): the
// near-equality distance of positions, below which validation calls two points the same.
constexpr float StraightCornerHeight = 1e-5f;
}  // namespace

void Model::Cut(Model& front, Model& back, const Plane& plane, float onPlaneTorrelance, int cutFacePrimitiveListIndex,
                Vector2 cutFaceUvCenter, float cutFaceUvScale) const {
  const float t = onPlaneTorrelance;
  CutData cutData;
  cutData.signedDistances.Reserve(positionList.size());
  // Each piece may receive up to all of the source; sizing once avoids rehashing while copying.
  for (Model* piece : {&front, &back}) {
    piece->vertexDic.Reserve(vertices.size());
    piece->vertexPositions.Reserve(positionList.size());
    piece->vertices.reserve(vertices.size());
    piece->faces.reserve(faces.size());
  }
  for (const Face* face : faces) {
    bool hasFront = false, hasBack = false;
    const HalfEdge* e = face->FirstEdge();
    for (int i = 0; i < face->EdgeCount(); ++i, e = e->Next()) {
      float s = cutData.GetSignedDistance(e, plane);
      if (s > t) hasFront = true;
      else if (s < -t) hasBack = true;
    }
    if (hasFront && hasBack) CutFaceConvex(front, back, *face, plane, t, cutData);
    else if (hasFront) front.AddCopy(*face, cutData);
    else if (hasBack) back.AddCopy(*face, cutData);
    else if (Vector3::Dot(plane.normal, face->Normal()) > 0.0f) back.AddCopy(*face, cutData);
    else front.AddCopy(*face, cutData);
  }

  auto cap = [&](Model& piece, CutData::EdgeSet& edges, bool againstPlane) {
    for (int loop = 0; loop < MaxLoopsPerPiece && !edges.Empty(); ++loop)
      piece.AddCutFace(cutData, plane, t, cutFaceUvCenter, cutFaceUvScale, cutFacePrimitiveListIndex, edges,
                       againstPlane);
    if (!edges.Empty()) throw std::runtime_error("Infinite loop");
  };
  cap(front, cutData.frontCutEdges, true);
  cap(back, cutData.backCutEdges, false);
}

void Model::CutFaceConvex(Model& frontModel, Model& backModel, const Face& srcFace, const Plane& plane, float t,
                          CutData& cutData) {
  auto s = [&](const HalfEdge* e) { return cutData.GetSignedDistance(e, plane); };
  HalfEdge* start = srcFace.FirstEdge();
  while (s(start) <= t) start = start->Next();  // a front corner exists, so this ends within one turn

  // One walk of at most EdgeCount steps finds the back run's first corner, then the next front corner.
  HalfEdge* entry = nullptr;
  HalfEdge* exit = nullptr;
  HalfEdge* e = start;
  for (int steps = 0; steps < srcFace.EdgeCount() && !exit; ++steps) {
    HalfEdge* n = e->Next();
    if (!entry) {
      if (s(n) < -t) entry = e;
    } else if (s(n) > t) {
      exit = e;
    }
    e = n;
  }
  // A corner set with both sides always yields both edges within one turn of the ring.
  if (!entry || !exit) throw std::runtime_error("BAKANA");

  float b = s(entry);
  float a = s(exit);
  Vertex* entryPoint =
      b <= t ? entry->Begin() : cutData.CreateLerpVertex(entry->Begin(), entry->End(), b / (b - s(entry->Next())));
  bool entryIsNew = b > t;
  Vertex* exitPoint =
      a >= -t ? exit->Begin() : cutData.CreateLerpVertex(exit->Begin(), exit->End(), a / (a - s(exit->Next())));
  bool exitIsNew = a < -t;

  Face* backFace = backModel.CreateEmptyFace(srcFace);
  backModel.AddVertexCopyToFace(backFace, entryPoint);
  {
    int walked = 0;
    HalfEdge* c = entry->Next();
    for (;;) {
      if (++walked > MaxFaceWalk) throw std::runtime_error("BAKANA");
      backModel.AddVertexCopyToFace(backFace, c->Begin());
      if (c == exit) break;
      c = c->Next();
    }
  }
  if (exitIsNew) backModel.AddVertexCopyToFace(backFace, exitPoint);
  backModel.CloseFace(backFace);
  cutData.backCutEdges.Add(backFace->FirstEdge()->Prev());

  Face* frontFace = frontModel.CreateEmptyFace(srcFace);
  frontModel.AddVertexCopyToFace(frontFace, exitPoint);
  {
    int walked = 0;
    HalfEdge* c = exit->Next();
    for (;;) {
      if (++walked > MaxFaceWalk) throw std::runtime_error("BAKANA");
      frontModel.AddVertexCopyToFace(frontFace, c->Begin());
      if (c == entry) break;
      c = c->Next();
    }
  }
  if (entryIsNew) frontModel.AddVertexCopyToFace(frontFace, entryPoint);
  frontModel.CloseFace(frontFace);
  cutData.frontCutEdges.Add(frontFace->FirstEdge()->Prev());

  if (!frontFace->Validate() || (!frontFace->IsConvex() && frontFace->IsDegenerated())) Log::Info(frontFace->Dump());
}

void Model::AddCutFace(CutData& cutData, const Plane& plane, float t, Vector2 uvCenter, float uvScale,
                       int primitiveListIndex, CutData::EdgeSet& cutEdges, bool againstPlane) {
  if (!FindCutEdgeLoop(cutData, plane, t, cutEdges)) {
    Log::Warning("Not looped.");
    return;
  }
  // A section that pinches at a corner the plane passes exactly through visits that corner's
  // position twice; such a loop is split there into simple loops, each of which gets its own cap.
  std::vector<Vertex*> loop;
  loop.swap(cutData.faceVertices);
  std::vector<Vertex*> pending;
  auto emit = [&](std::vector<Vertex*>::iterator from) {
    cutData.faceVertices.assign(from, pending.end());
    pending.erase(from, pending.end());
    if (cutData.faceVertices.size() >= 3)
      DivideToConvex(CreateCutFace(cutData, plane, uvCenter, uvScale, primitiveListIndex, againstPlane), cutData);
  };
  for (Vertex* v : loop) {
    auto seen = std::find_if(pending.begin(), pending.end(),
                             [v](const Vertex* u) { return u->VertexPosition() == v->VertexPosition(); });
    if (seen != pending.end()) emit(seen);
    pending.push_back(v);
  }
  emit(pending.begin());
}

bool Model::FindCutEdgeLoop(CutData& cutData, const Plane& plane, float t, CutData::EdgeSet& cutEdges) {
  HalfEdge* start = cutEdges.First();
  cutData.faceVertices.clear();
  cutData.faceVertices.push_back(start->Begin());
  cutEdges.Remove(start);
  int rotations = 0;
  HalfEdge* e = start;
  for (;;) {
    e = e->Next();
    HalfEdge* rotationStart = e;
    while (e->Pair()) {
      if (rotations >= MaxRotationSteps) throw std::runtime_error("Infinite loop detected.");
      ++rotations;
      e = e->Pair()->Next();
      if (e == rotationStart) {
        Log::Error("BAKANA というか来るの?ここ");
        break;
      }
    }
    if (e == start) return true;
    float s = cutData.GetSignedDistance(e, plane);
    if (s > t || s < -t) {
      Log::Info(MeshText::Cat({"\tOut: ", e->ToString()}));
      return false;
    }
    cutData.faceVertices.push_back(e->Begin());
    cutEdges.Remove(e);
  }
}

Face* Model::CreateCutFace(CutData& cutData, const Plane& plane, Vector2 uvCenter, float uvScale,
                           int primitiveListIndex, bool againstPlane) {
  Vector3 m = againstPlane ? -plane.normal : plane.normal;
  Face* face = CreateEmptyFace(primitiveListIndex, m);
  Quaternion r = Quaternion::FromToRotation(m, Vector3::up());
  const auto& loop = cutData.faceVertices;
  auto project = [&r](Vector3 p) {
    Vector3 q = r * p;
    return Vector2(q.x, q.z);
  };
  Vector2 lo = project(loop[0]->Position()), hi = lo;
  for (const Vertex* v : loop) {
    Vector2 q = project(v->Position());
    lo = Vector2::Min(lo, q);
    hi = Vector2::Max(hi, q);
  }
  Vector2 c2 = (lo + hi) * 0.5f;
  cutData.faceEdges.clear();
  for (size_t i = loop.size(); i-- > 0;) {
    Vertex* v = GetOrCreateVertexCopy(loop[i]);
    v->SetNormal(m);
    v->SetUv(uvCenter + (project(v->Position()) - c2) * uvScale);
    cutData.faceEdges.push_back(face->AddEdge(v));
  }
  for (HalfEdge* e : cutData.faceEdges) ConnectEdges(e);
  return face;
}

void Model::DivideToConvex(Face* face, CutData& cutData) {
  for (int carvings = 0; face->EdgeCount() > 3; ++carvings) {
    if (carvings >= MaxCarvings) throw std::runtime_error("Infinite loop");
    if (!CarveTriangleFrom(face, cutData)) break;
  }
}

bool Model::CarveTriangleFrom(Face* face, CutData& cutData) {
  // Straight corners are tried last: a triangle cut off at one has no area, and a later cut
  // through such a sliver would make corners that coincide.
  for (bool allowStraight : {false, true}) {
    HalfEdge* e = face->FirstEdge();
    for (int i = 0, n = face->EdgeCount(); i < n; ++i, e = e->Next())
      if (TryCarveTriangleFrom(face, e, cutData, allowStraight)) return true;
  }
  return false;
}

bool Model::TryCarveTriangleFrom(Face* face, HalfEdge* centerEdge, CutData& cutData, bool allowStraight) {
  HalfEdge* removedBegin = centerEdge->Prev();
  HalfEdge* removedEnd = centerEdge->Next();
  Vector3 p = removedBegin->BeginPosition(), q = centerEdge->BeginPosition(), r = removedEnd->BeginPosition();
  Vector3 f = face->Normal();
  float cross = cutData.GetCrossValue(f, p, q, r);
  if (cross < 0.0f) return false;
  // The cross value is twice the triangle's area: q is straight when it lies within
  // StraightCornerHeight of the line from p to r.
  if (!allowStraight && cross <= StraightCornerHeight * (r - p).Magnitude()) return false;
  // The careful pass also counts corners within rounding of the triangle's border as on it:
  // section corners on one line are only nearly collinear, and an ear that skips past them
  // leaves a polygon of collinear corners that can only be carved into slivers.
  // Point tests are nearly all distinct within a cut, so they are computed rather than cached (a
  // cache of them grows with the square of the cap's corners). The chord r->p is tested first: it
  // rejects most corners at once.
  const float margin = allowStraight ? 0.0f : StraightCornerHeight;
  const Vector3 dRp = p - r, dPq = q - p, dQr = r - q;
  const Vector3 inRp = Vector3::Cross(f, dRp), inPq = Vector3::Cross(f, dPq), inQr = Vector3::Cross(f, dQr);
  const float limRp = -margin * dRp.Magnitude(), limPq = -margin * dPq.Magnitude(), limQr = -margin * dQr.Magnitude();
  const HalfEdge* x = removedEnd->Next();
  for (int i = 0; i < face->EdgeCount() - 3; ++i, x = x->Next()) {
    Vector3 xp = x->BeginPosition();
    if (Vector3::Dot(xp - r, inRp) >= limRp && Vector3::Dot(xp - p, inPq) >= limPq &&
        Vector3::Dot(xp - q, inQr) >= limQr)
      return false;
  }
  // The new triangle takes over the twins of the two edges it removes from the face.
  if (!removedBegin->Pair() || !centerEdge->Pair()) throw std::runtime_error("Cut face edge without pair");
  Face* triangle = CreateEmptyFace(face->PrimitiveListIndex(), f);
  HalfEdge* pq = triangle->AddEdge(removedBegin->Begin());
  HalfEdge* qr = triangle->AddEdge(centerEdge->Begin());
  HalfEdge* rp = triangle->AddEdge(removedEnd->Begin());
  HalfEdge::ConnectFace(pq, removedBegin->Pair());
  HalfEdge::ConnectFace(qr, centerEdge->Pair());
  face->Cut(removedBegin, removedEnd, rp);
  return true;
}
