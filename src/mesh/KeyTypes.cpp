/*
 * Puts vertex pairs in canonical order and prints the geometry keys with three decimals.
 */
#include "mesh/KeyTypes.h"

#include "mesh/MeshText.h"
#include "mesh/Vertex.h"

std::string PositionPair::ToString() const {
  return MeshText::Cat({"PositionPair ", MeshText::Format(p0, 3), ":", MeshText::Format(p1, 3)});
}

VertexPair::VertexPair(Vertex* a, Vertex* b) {
  // Ordering by position makes (a, b) and (b, a) the same key whenever the two positions differ.
  if (PositionPair::Compare(a->Position(), b->Position()) < 0) {
    v0 = a;
    v1 = b;
  } else {
    v0 = b;
    v1 = a;
  }
}

std::string VertexPair::ToString() const {
  return MeshText::Cat({"VertexPair ", MeshText::Format(v0->Position(), 3), ":", MeshText::Format(v1->Position(), 3)});
}

std::string EdgeRun::ToString() const {
  return MeshText::Cat({"EdgeRun ", MeshText::Format(p0, 3), "-", MeshText::Format(p1, 3), "-", MeshText::Format(p2, 3)});
}
