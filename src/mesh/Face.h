#pragma once
// A convex polygon of a model: a closed ring of half-edges, a unit normal pointing out of the
// solid, and the primitive list (sub-mesh) it is exported to.
#include <string>

#include "engine/Vector3.h"
#include "mesh/HalfEdge.h"

class Model;

class Face {
 public:
  // Faces are made by their model, which also owns the edges that AddEdge creates.
  Face(Model& owner_, int primitiveListIndex_, Vector3 normal_ = Vector3::zero(), int index_ = -1)
      : owner(&owner_), normal(normal_), index(index_), primitiveListIndex(primitiveListIndex_) {}

  int EdgeCount() const { return edgeCount; }
  int PrimitiveListIndex() const { return primitiveListIndex; }
  HalfEdge* FirstEdge() const { return firstEdge; }
  Vector3 Normal() const { return normal; }
  // Place in the owner's face list.
  int Index() const { return index; }

  // Appends a corner: the new edge goes just before firstEdge, so the ring stays closed.
  HalfEdge* AddEdge(Vertex* beginVertex);
  // n = (p0 - p_last) x (p1 - p0) at the first corner, normalised (zero when degenerate).
  void CalcNormal();
  bool Validate() const;
  // True when two consecutive corners (last to first included) are near-equal.
  bool IsDegenerated() const;
  bool IsConvex() const;
  // Sum of the triangles of consecutive corner triples (p0 p1 p2), (p1 p2 p3), ...
  float CalcSurfaceArea() const;
  void Dump(std::string& sb) const;
  std::string Dump() const;

  // Removes the corners strictly between removedBegin and removedEnd: removedBegin then runs to
  // removedEnd's begin and becomes the twin of pairOfNewEdge and the new first edge (returned).
  HalfEdge* Cut(HalfEdge* removedBegin, HalfEdge* removedEnd, HalfEdge* pairOfNewEdge);

 private:
  // A cut links the rings of its whole copies itself.
  friend class Model;
  Model* owner;
  HalfEdge* firstEdge = nullptr;
  Vector3 normal;
  int index;
  int edgeCount = 0;
  int primitiveListIndex;
};
