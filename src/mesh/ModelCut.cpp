// The plane cut of Model: sorting and splitting the faces, following the section loops, building
// and carving the caps.
#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "engine/Log.h"
#include "engine/Quaternion.h"
#include "mesh/MeshText.h"
#include "mesh/Model.h"

namespace {
// A corner this close to the line through its neighbours counts as straight (model units): the
// near-equality distance of positions, below which validation calls two points the same.
constexpr float StraightCornerHeight = 1e-5f;

CutBounds::Exceeded FaceWalkExceeded(const CutData& cutData) {
  return CutBounds::Exceeded("BAKANA", std::to_string(cutData.bounds.faceWalk) + " corners per face walk");
}
}  // namespace

void Model::Cut(Model& front, Model& back, const Plane& plane, float onPlaneTorrelance, int cutFacePrimitiveListIndex,
                Vector2 cutFaceUvCenter, float cutFaceUvScale, const CutBounds& bounds) const {
  using Side = CutData::Side;
  const float t = onPlaneTorrelance;
  CutData::Lease lease;
  CutData& cutData = *lease;
  cutData.Bind(*this, plane);
  cutData.bounds = bounds;
  cutData.badFrontFaces = 0;
  cutData.firstBadFrontFace.clear();

  // Step 1: the side of every face and, for each face with corners on both sides, where it
  // crosses. Knowing every face's side before building lets twins be paired without hashing, and
  // knowing every crossing lets crossing points that fall onto a corner be merged before any face
  // uses them.
  cutData.faceSides.resize(faces.size());
  size_t wholeFaces[2] = {0, 0}, wholeEdges[2] = {0, 0}, crossingEdges = 0;
  bool cornerOnPlane = false;
  // The side of a face by the signed distances of its corners; a face with no corner off the
  // plane lies in it and goes to the piece its normal faces away from.
  auto sideOf = [&](const Face& face, auto distance) {
    bool hasFront = false, hasBack = false, hasOn = false;
    const HalfEdge* e = face.FirstEdge();
    for (int i = 0; i < face.EdgeCount(); ++i, e = e->Next()) {
      float s = distance(e->Begin());
      if (s > t) hasFront = true;
      else if (s < -t) hasBack = true;
      else hasOn = true;
    }
    cornerOnPlane |= hasOn;
    return hasFront && hasBack ? Side::Both
           : hasFront          ? Side::Front
           : hasBack           ? Side::Back
           : Vector3::Dot(plane.normal, face.Normal()) > 0.0f ? Side::Back
                                                               : Side::Front;
  };
  auto addWhole = [&](const Face& face, Side side) {
    ++wholeFaces[(int)side];
    wholeEdges[(int)side] += (size_t)face.EdgeCount();
  };
  auto sortFaces = [&] {
    for (const Face* face : faces) {
      Side side = sideOf(*face, [&](const Vertex* v) { return cutData.SourceDistance(v); });
      cutData.faceSides[(size_t)face->Index()] = side;
      if (side == Side::Both) {
        cutData.crossings.push_back(FindCrossing(*face, t, cutData));
        crossingEdges += (size_t)face->EdgeCount();
      } else {
        addWhole(*face, side);
      }
    }
  };
  sortFaces();
  // Whether the plane crosses the model at all, even where every crossing fell onto a corner.
  const bool crossesModel = !cutData.crossings.empty();
  // A corner that a crossing point fell onto lies on the section, for every face around it, and
  // the faces are sorted again with it on the plane. Otherwise a face whose other crossing point
  // lies on an edge of that corner keeps that point as a corner on the straight line between its
  // neighbours, which rounding may bend the wrong way. The crossing points are made once per
  // cut, so the second sorting finds the same ones, none of them on a corner.
  if (int onSection = MergeCrossingsIntoCorners(cutData)) {
    if (onSection < 3 && !cornerOnPlane) {
      // Only faces with a corner off the plane on each side can change: a face that did not cross
      // keeps a corner off the plane, since fewer than three corners moved onto it and no other
      // corner lies in it.
      size_t kept = 0;
      for (const CutData::Crossing& c : cutData.crossings) {
        const Face& face = *c.entry->Face();
        bool moved = false;
        Side side = sideOf(face, [&](const Vertex* v) {
          float s = cutData.Distance(v);
          moved |= s != cutData.SourceDistance(v);
          return s;
        });
        cutData.faceSides[(size_t)face.Index()] = side;
        if (!moved) {
          cutData.crossings[kept++] = c;
        } else if (side == Side::Both) {
          cutData.crossings[kept++] = FindCrossing(face, t, cutData);
        } else {
          crossingEdges -= (size_t)face.EdgeCount();
          addWhole(face, side);
        }
      }
      cutData.crossings.resize(kept);
    } else {
      wholeFaces[0] = wholeFaces[1] = wholeEdges[0] = wholeEdges[1] = crossingEdges = 0;
      cutData.crossings.clear();
      cutData.RefreshSourceDistances();
      sortFaces();
    }
  }

  // Step 2: the pieces, face by face in source order.
  cutData.SizeTables(front, back);
  const size_t crossings = cutData.crossings.size();
  // Each crossing face adds a part of at most two more corners to each piece, and each cap about
  // two triangles per section corner; vertices are estimated by the piece's share of the edges.
  const size_t allEdges = std::max<size_t>(1, wholeEdges[0] + wholeEdges[1] + crossingEdges);
  for (int side = 0; side < 2; ++side) {
    Model* piece = side == 0 ? &front : &back;
    size_t faceBound = wholeFaces[side] + 3 * crossings + 8;
    size_t edgeBound = wholeEdges[side] + crossingEdges + 8 * crossings + 8;
    size_t vertexBound = vertices.size() * (wholeEdges[side] + crossingEdges) / allEdges + 4 * crossings + 8;
    piece->facePool.Reserve(faceBound);
    piece->faces.reserve(piece->faces.size() + faceBound);
    piece->edgePool.Reserve(edgeBound);
    piece->vertexPool.Reserve(vertexBound);
    piece->vertices.reserve(piece->vertices.size() + vertexBound);
    piece->positionPool.Reserve(vertexBound);
    piece->positionList.reserve(piece->positionList.size() + vertexBound);
  }
  const bool pairTwins = edgeConflicts == 0;
  size_t crossing = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    const Face* face = faces[i];
    Side side = cutData.faceSides[i];
    if (side == Side::Both) CutFaceConvex(front, back, *face, cutData.crossings[crossing++], cutData);
    else if (side == Side::Front) front.AddWholeCopy(*face, cutData, cutData.front, Side::Front, pairTwins);
    else back.AddWholeCopy(*face, cutData, cutData.back, Side::Back, pairTwins);
  }

  auto cap = [&](Model& piece, CutData::EdgeSet& edges, CutData::Piece& tables, bool againstPlane) {
    // A part whose section collapsed into one point leaves no section edge, and a loop may have
    // only such parts, or run only along existing edges in the plane. Once the plane crosses the
    // model at all, the piece's open edges in the plane are section edges too; after the ones the
    // parts made, so that those start the loops.
    if (crossesModel)
      piece.openEdges.ForEach([&](const PositionPair&, HalfEdge* e) {
        auto on = [&](const HalfEdge* x) {
          float s = cutData.PieceDistance(tables, x->Begin()->VertexPosition(), plane);
          return !(s > t || s < -t);
        };
        if (!e->Pair() && on(e) && on(e->Next())) edges.Add(e);
      });
    for (int loop = 0; loop < cutData.bounds.loopsPerPiece && !edges.Empty(); ++loop)
      piece.AddCutFace(cutData, plane, t, cutFaceUvCenter, cutFaceUvScale, cutFacePrimitiveListIndex, edges, tables,
                       againstPlane);
    if (!edges.Empty())
      throw CutBounds::Exceeded("Infinite loop", std::to_string(cutData.bounds.loopsPerPiece) + " section loops per piece");
  };
  cap(front, cutData.frontCutEdges, cutData.front, true);
  cap(back, cutData.backCutEdges, cutData.back, false);
  // Once per cut rather than once per face: a large mesh can have thousands of such slivers.
  if (cutData.badFrontFaces > 0)
    Log::Info(MeshText::Cat({"Cut: ", std::to_string(cutData.badFrontFaces),
                             " front part(s) of crossed faces did not validate (slivers); the first:\n",
                             cutData.firstBadFrontFace}));
}

CutData::Crossing Model::FindCrossing(const Face& srcFace, float t, CutData& cutData) {
  auto s = [&](const HalfEdge* e) { return cutData.Distance(e->Begin()); };
  HalfEdge* start = srcFace.FirstEdge();
  while (s(start) <= t) start = start->Next();  // a front corner exists, so this ends within one turn

  // One walk of at most EdgeCount steps finds the back run's first corner, then the next front corner.
  CutData::Crossing c;
  HalfEdge* e = start;
  for (int steps = 0; steps < srcFace.EdgeCount() && !c.exit; ++steps) {
    HalfEdge* n = e->Next();
    if (!c.entry) {
      if (s(n) < -t) c.entry = e;
    } else if (s(n) > t) {
      c.exit = e;
    }
    e = n;
  }
  // A corner set with both sides always yields both edges within one turn of the ring.
  if (!c.entry || !c.exit) throw std::runtime_error("BAKANA");

  float b = s(c.entry);
  float a = s(c.exit);
  c.entryIsNew = b > t;
  c.entryPoint = c.entryIsNew ? cutData.CreateLerpVertex(c.entry->Begin(), c.entry->End(), b / (b - s(c.entry->Next())))
                              : c.entry->Begin();
  c.exitIsNew = a < -t;
  c.exitPoint = c.exitIsNew ? cutData.CreateLerpVertex(c.exit->Begin(), c.exit->End(), a / (a - s(c.exit->Next())))
                            : c.exit->Begin();
  return c;
}

int Model::MergeCrossingsIntoCorners(CutData& cutData) {
  // A plane within rounding of a corner crosses the corner's edges at points closer to it than
  // validation tells apart: such a point is the corner, which then lies on the section, and the
  // sliver of each face between them goes. (Crossing points that come out exactly equal are
  // already one position by their key, and one that comes out exactly at a corner near the plane
  // is that corner.) Only points on their own edge are merged, so every part keeps its corners on
  // the boundary of its convex source face and stays convex.
  int onSection = 0;
  for (const CutData::Crossing& c : cutData.crossings) {
    for (auto [point, edge, isNew] : {std::tuple{c.entryPoint, c.entry, c.entryIsNew},
                                      std::tuple{c.exitPoint, c.exit, c.exitIsNew}}) {
      if (!isNew) continue;
      int k = cutData.PositionKey(point);
      for (const Vertex* end : {edge->Begin(), edge->End()}) {
        int e = cutData.PositionKey(end);
        if (k != e && Vector3::Approximately(cutData.KeyValue(k), cutData.KeyValue(e))) {
          cutData.Merge(k, e);
          break;
        }
      }
      if (cutData.PutOnPlaneIfCorner(cutData.PositionKey(point))) ++onSection;
    }
  }
  return onSection;
}

void Model::CutFaceConvex(Model& frontModel, Model& backModel, const Face& srcFace, const CutData::Crossing& c,
                          CutData& cutData) {
  // Back part: the entry point, the back run with any on-plane corners in it, the exit point.
  auto& corners = cutData.faceVertices;
  corners.clear();
  corners.push_back(c.entryPoint);
  {
    int walked = 0;
    HalfEdge* e = c.entry->Next();
    for (;;) {
      if (++walked > cutData.bounds.faceWalk) throw FaceWalkExceeded(cutData);
      corners.push_back(e->Begin());
      if (e == c.exit) break;
      e = e->Next();
    }
  }
  if (c.exitIsNew) corners.push_back(c.exitPoint);
  backModel.AddCutPart(srcFace, cutData, cutData.back, cutData.backCutEdges);

  // Front part: the exit point, the front run, the entry point.
  corners.clear();
  corners.push_back(c.exitPoint);
  {
    int walked = 0;
    HalfEdge* e = c.exit->Next();
    for (;;) {
      if (++walked > cutData.bounds.faceWalk) throw FaceWalkExceeded(cutData);
      corners.push_back(e->Begin());
      if (e == c.entry) break;
      e = e->Next();
    }
  }
  if (c.entryIsNew) corners.push_back(c.entryPoint);
  Face* frontFace = frontModel.AddCutPart(srcFace, cutData, cutData.front, cutData.frontCutEdges);

  if (frontFace && (!frontFace->Validate() || (!frontFace->IsConvex() && frontFace->IsDegenerated())))
    if (cutData.badFrontFaces++ == 0) cutData.firstBadFrontFace = frontFace->Dump();
}

Face* Model::AddCutPart(const Face& srcFace, CutData& cutData, CutData::Piece& piece, CutData::EdgeSet& cutEdges) {
  // The corners are in cutData.faceVertices; the last edge, back to the first corner, is the
  // section. Consecutive corners at one point (merged or equal crossing points) are kept once,
  // and a part left with fewer than three corners has no area and is not made.
  auto& corners = cutData.faceVertices;
  const int firstKey = cutData.PositionKey(corners.front());
  const bool hasSection = cutData.PositionKey(corners.back()) != firstKey;
  size_t kept = 1;
  for (size_t i = 1, previous = (size_t)firstKey; i < corners.size(); ++i) {
    size_t key = (size_t)cutData.PositionKey(corners[i]);
    if (key == previous) continue;
    corners[kept++] = corners[i];
    previous = key;
  }
  corners.resize(kept);
  if (kept >= 2 && cutData.PositionKey(corners.back()) == firstKey) corners.pop_back();
  if (corners.size() < 3) return nullptr;

  Face* face = CreateEmptyFace(srcFace);
  for (Vertex* v : corners) face->AddEdge(KeyedCopy(v, cutData, piece));
  CloseFace(face);
  if (hasSection) cutEdges.Add(face->FirstEdge()->Prev());
  return face;
}

void Model::AddWholeCopy(const Face& srcFace, CutData& cutData, CutData::Piece& piece, CutData::Side side,
                         bool pairTwins) {
  Face* face = NewFace(srcFace.PrimitiveListIndex(), srcFace.Normal());
  cutData.RecordWholeCopy(srcFace, face);
  // The ring is linked directly, in the source's order from its first edge: the ring AddEdge
  // would make, without going back to the first edge for every corner.
  const int n = srcFace.EdgeCount();
  if (n == 0) return;
  const HalfEdge* e = srcFace.FirstEdge();
  HalfEdge* first = edgePool.New(face, KeyedCopy(e->Begin(), cutData, piece));
  HalfEdge* last = first;
  for (int i = 1; i < n; ++i) {
    e = e->Next();
    HalfEdge* copy = edgePool.New(face, KeyedCopy(e->Begin(), cutData, piece));
    HalfEdge::Link(last, copy);
    last = copy;
  }
  HalfEdge::Link(last, first);
  face->firstEdge = first;
  face->edgeCount = n;
  if (n > CutData::WalkedRing) cutData.RecordBigFaceEdges(srcFace, *face);

  // The copies of two twins that both go whole to this piece are paired directly: pairing by
  // positions would find the same edge, since twins always lie on the same two positions (and
  // are twins both ways). The later of the two faces does it, with the copy the earlier one made.
  HalfEdge* copy = first;
  e = srcFace.FirstEdge();
  for (int i = 0; i < n; ++i, e = e->Next(), copy = copy->Next()) {
    const HalfEdge* twin = e->Pair();
    if (!pairTwins || !twin || cutData.FaceSide(*twin->Face()) != side) {
      ConnectEdges(copy);
      continue;
    }
    // Otherwise the twin's face, copied later, pairs the two.
    if (twin->Face()->Index() > srcFace.Index()) continue;
    if (HalfEdge* twinCopy = cutData.WholeCopyOf(twin)) HalfEdge::ConnectFace(copy, twinCopy);
    else ConnectEdges(copy);
  }
}

Vertex* Model::GetOrCreateKeyedCopy(Vertex* src, CutData& cutData, CutData::Piece& piece) {
  Vertex*& slot = piece.vertexCopies[(size_t)src->Index()];
  if (slot) return slot;
  Vertex* copy = vertexPool.New(*src, nullptr);
  copy->SetIndex((int)vertices.size());
  vertices.push_back(copy);
  slot = copy;
  // One position per key, and keys differ exactly where values do: what the position dictionary
  // would give, without it (the piece indexes its positions when it next needs them).
  int key = cutData.PositionKey(src);
  VertexPosition*& position = piece.positionCopies[(size_t)key];
  if (!position) {
    position = positionPool.New(cutData.KeyValue(key));
    position->SetFirstVertex(copy);
    position->SetIndex((int)positionList.size());
    positionList.push_back(position);
    piece.positionKeys.push_back(key);
  }
  copy->SetPosition(position);
  return copy;
}

Vertex* Model::GetOrCreateOwnVertexCopy(Vertex* src) {
  // A vertex of this model already has this model's position for its value.
  auto [slot, inserted] = vertexDic.TryEmplace(src, nullptr);
  if (!inserted) return *slot;
  Vertex* copy = vertexPool.New(*src);
  copy->SetIndex((int)vertices.size());
  vertices.push_back(copy);
  *slot = copy;
  return copy;
}

void Model::AddCutFace(CutData& cutData, const Plane& plane, float t, Vector2 uvCenter, float uvScale,
                       int primitiveListIndex, CutData::EdgeSet& cutEdges, CutData::Piece& piece, bool againstPlane) {
  if (!FindCutEdgeLoop(cutData, plane, t, cutEdges, piece)) {
    Log::Warning("Not looped.");
    return;
  }
  // A section that pinches at a corner the plane passes exactly through visits that corner's
  // position twice; such a loop is split there into simple loops, each of which gets its own cap.
  auto& positions = cutData.loopPositions;
  positions.clear();
  for (const Vertex* v : cutData.faceVertices) positions.push_back(v->VertexPosition());
  std::sort(positions.begin(), positions.end());
  if (std::adjacent_find(positions.begin(), positions.end()) == positions.end()) {
    if (cutData.faceVertices.size() >= 3)
      DivideToConvex(CreateCutFace(cutData, plane, uvCenter, uvScale, primitiveListIndex, againstPlane), cutData);
    return;
  }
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

bool Model::FindCutEdgeLoop(CutData& cutData, const Plane& plane, float t, CutData::EdgeSet& cutEdges,
                            const CutData::Piece& piece) {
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
      if (rotations >= cutData.bounds.rotationSteps)
        throw CutBounds::Exceeded("Infinite loop detected.",
                                  std::to_string(cutData.bounds.rotationSteps) + " rotation steps per section loop");
      ++rotations;
      e = e->Pair()->Next();
      if (e == rotationStart) {
        Log::Error("BAKANA というか来るの?ここ");
        break;
      }
    }
    if (e == start) return true;
    float s = cutData.PieceDistance(piece, e->Begin()->VertexPosition(), plane);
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
    Vertex* v = GetOrCreateOwnVertexCopy(loop[i]);
    v->SetNormal(m);
    v->SetUv(uvCenter + (project(v->Position()) - c2) * uvScale);
    cutData.faceEdges.push_back(face->AddEdge(v));
  }
  for (HalfEdge* e : cutData.faceEdges) ConnectEdges(e);
  return face;
}

void Model::DivideToConvex(Face* face, CutData& cutData) {
  // The ring is mirrored in arrays (edges and their begin positions, in ring order), so that the
  // point tests of each try run over contiguous positions rather than along the edge links.
  auto& edges = cutData.ringEdges;
  auto& xs = cutData.ringX;
  auto& ys = cutData.ringY;
  auto& zs = cutData.ringZ;
  edges.clear();
  xs.clear();
  ys.clear();
  zs.clear();
  HalfEdge* e = face->FirstEdge();
  for (int i = 0; i < face->EdgeCount(); ++i, e = e->Next()) {
    edges.push_back(e);
    Vector3 p = e->BeginPosition();
    xs.push_back(p.x);
    ys.push_back(p.y);
    zs.push_back(p.z);
  }
  int start = 0;  // the array place of the face's first edge
  for (int carvings = 0; face->EdgeCount() > 3; ++carvings) {
    if (carvings >= cutData.bounds.carvings)
      throw CutBounds::Exceeded("Infinite loop", std::to_string(cutData.bounds.carvings) + " carvings per cap");
    int removed = CarveTriangleFrom(face, cutData, start);
    if (removed < 0) break;
    edges.erase(edges.begin() + removed);
    xs.erase(xs.begin() + removed);
    ys.erase(ys.begin() + removed);
    zs.erase(zs.begin() + removed);
    // The face now starts at the corner before the removed one.
    start = removed > 0 ? removed - 1 : (int)edges.size() - 1;
  }
}

int Model::CarveTriangleFrom(Face* face, CutData& cutData, int start) {
  // Straight corners are tried last: a triangle cut off at one has no area, and a later cut
  // through such a sliver would make corners that coincide.
  const int n = face->EdgeCount();
  for (bool allowStraight : {false, true})
    for (int i = 0; i < n; ++i) {
      int center = (start + i) % n;
      if (TryCarveTriangleFrom(face, center, cutData, allowStraight)) return center;
    }
  return -1;
}

bool Model::TryCarveTriangleFrom(Face* face, int center, CutData& cutData, bool allowStraight) {
  const auto& edges = cutData.ringEdges;
  const float* xs = cutData.ringX.data();
  const float* ys = cutData.ringY.data();
  const float* zs = cutData.ringZ.data();
  auto at = [&](int i) { return Vector3(xs[i], ys[i], zs[i]); };
  const int n = (int)edges.size();
  const int before = center > 0 ? center - 1 : n - 1, after = center + 1 < n ? center + 1 : 0;
  HalfEdge* removedBegin = edges[(size_t)before];
  HalfEdge* centerEdge = edges[(size_t)center];
  HalfEdge* removedEnd = edges[(size_t)after];
  Vector3 p = at(before), q = at(center), r = at(after);
  Vector3 f = face->Normal();
  // Corner turns are nearly all distinct within a cut, so they are computed rather than cached.
  float cross = Vector3::Dot(f, Vector3::Cross(q - p, r - q));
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
  auto inside = [&](Vector3 xp) {
    return Vector3::Dot(xp - r, inRp) >= limRp && Vector3::Dot(xp - p, inPq) >= limPq &&
           Vector3::Dot(xp - q, inQr) >= limQr;
  };
  // Whether a corner in [from, to) is inside. Blocks are screened by the chord test alone, which
  // runs without branches over the coordinate arrays (the same sums as Vector3::Dot, in the same
  // order, so the same values), and only a block with a corner on the inner side of the chord
  // gets the full test.
  auto anyInside = [&](int from, int to) {
    for (int i = from; i < to;) {
      const int end = std::min(to, i + 32);
      int candidates = 0;
      for (int j = i; j < end; ++j)
        candidates |= (xs[j] - r.x) * inRp.x + (ys[j] - r.y) * inRp.y + (zs[j] - r.z) * inRp.z >= limRp;
      if (candidates)
        for (int j = i; j < end; ++j)
          if (inside(at(j))) return true;
      i = end;
    }
    return false;
  };
  // Every corner but the three: two runs of the arrays, or one when the three wrap around its end.
  if (center > 0 && center < n - 1) {
    if (anyInside(after + 1, n) || anyInside(0, before)) return false;
  } else if (center == 0 ? anyInside(2, n - 1) : anyInside(1, n - 2)) {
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
