/*
 * Builds, checks and shortens a polygon held as a ring of half-edges. The walks start at firstEdge
 * and take their length from edgeCount, so AddEdge and Cut must keep that count equal to the
 * ring's length. Adding corners leaves the normal alone; CalcNormal derives it from the ring once
 * the corners are there.
 */
#include "mesh/Face.h"

#include "mesh/MeshText.h"
#include "mesh/Model.h"

HalfEdge* Face::AddEdge(Vertex* beginVertex) {
  HalfEdge* e = owner->NewHalfEdge(this, beginVertex);
  if (!firstEdge) {
    firstEdge = e;
  } else {
    // For the second corner this is the first edge's own Prev, so a lone edge must already be
    // linked to itself.
    HalfEdge* last = firstEdge->Prev();
    HalfEdge::Link(last, e);
    HalfEdge::Link(e, firstEdge);
  }
  ++edgeCount;
  return e;
}

void Face::CalcNormal() {
  if (edgeCount < 2) {
    normal = Vector3::zero();
    return;
  }
  Vector3 pLast = firstEdge->Prev()->BeginPosition();
  Vector3 p0 = firstEdge->BeginPosition();
  Vector3 p1 = firstEdge->Next()->BeginPosition();
  normal = Vector3::Cross(p0 - pLast, p1 - p0).Normalized();
}

bool Face::Validate() const {
  if (normal.SqrMagnitude() == 0.0f || edgeCount <= 2 || !firstEdge) return false;
  const HalfEdge* e = firstEdge;
  for (int i = 0; i < edgeCount; ++i) {
    if (!e || e->Face() != this || !e->Validate()) return false;
    e = e->Next();
  }
  // Catches a ring longer than the count: with five edges and edgeCount 4, the walk stops one edge
  // short of firstEdge.
  return e == firstEdge;
}

bool Face::IsDegenerated() const {
  const HalfEdge* e = firstEdge;
  for (int i = 0; i < edgeCount; ++i) {
    if (Vector3::Approximately(e->BeginPosition(), e->EndPosition())) return true;
    e = e->Next();
  }
  return false;
}

bool Face::IsConvex() const {
  if (edgeCount <= 2) return true;
  // t(k) = (p(k) - p(k-1)) x (p(k+1) - p(k)) for k = 1 .. n-2, with t(0) zero.
  const HalfEdge* e = firstEdge->Next();
  Vector3 previousTurn = Vector3::zero();
  for (int k = 1; k <= edgeCount - 2; ++k) {
    Vector3 p = e->BeginPosition();
    Vector3 turn = Vector3::Cross(p - e->Prev()->BeginPosition(), e->EndPosition() - p);
    // Each turn is compared with the one before, not with the normal, so the winding does not
    // matter; the zero start lets the first turn pass.
    if (Vector3::Dot(turn, previousTurn) < 0.0f) return false;
    previousTurn = turn;
    e = e->Next();
  }
  return true;
}

float Face::CalcSurfaceArea() const {
  float area = 0;
  const HalfEdge* e = firstEdge;
  for (int k = 0; k <= edgeCount - 3; ++k) {
    Vector3 p0 = e->BeginPosition(), p1 = e->EndPosition(), p2 = e->Next()->EndPosition();
    area += 0.5f * Vector3::Cross(p1 - p0, p2 - p1).Magnitude();
    e = e->Next();
  }
  return area;
}

void Face::Dump(std::string& sb) const {
  sb += MeshText::Cat({"[Face:", std::to_string(edgeCount), "] N=", MeshText::Format(normal, 2), "\n"});
  const HalfEdge* e = firstEdge;
  for (int i = 0; i < edgeCount && e; ++i) {
    sb += MeshText::Cat({"\t", std::to_string(i), "\t", MeshText::Format(e->BeginPosition(), 2), "N:",
                         MeshText::Format(e->Begin()->Normal(), 2), "\t", std::to_string(primitiveListIndex), "\n"});
    e = e->Next();
  }
}

std::string Face::Dump() const {
  std::string sb;
  Dump(sb);
  return sb;
}

HalfEdge* Face::Cut(HalfEdge* removedBegin, HalfEdge* removedEnd, HalfEdge* pairOfNewEdge) {
  int dropped = 0;
  // Counted before relinking, while the dropped edges can still be reached. In a ring of six,
  // cutting from edge 1 to edge 4 drops 2 and 3 and leaves four.
  for (HalfEdge* e = removedBegin->Next(); e != removedEnd && dropped < edgeCount; e = e->Next()) ++dropped;
  edgeCount -= dropped;
  HalfEdge::Link(removedBegin, removedEnd);
  HalfEdge::ConnectFace(removedBegin, pairOfNewEdge);
  // The old first edge may be among those dropped, and walks must start on the ring.
  firstEdge = removedBegin;
  return removedBegin;
}
