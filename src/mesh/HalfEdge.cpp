/*
 * Checks one half-edge against its ring and twin, and prints an edge or its whole polygon for
 * reports.
 */
#include "mesh/HalfEdge.h"

#include "mesh/Face.h"
#include "mesh/KeyTypes.h"
#include "mesh/MeshText.h"

bool HalfEdge::Validate() const {
  // These links come first because the position checks below dereference them.
  if (!begin || !next || !prev || !face || !begin->VertexPosition() || !next->begin ||
      !next->begin->VertexPosition())
    return false;
  if (next->prev != this || prev->next != this) return false;
  if (Vector3::Approximately(BeginPosition(), EndPosition())) return false;
  if (!pair) return true;
  // The twin must run the opposite way on another face. Ends are compared by position, since
  // neighbouring faces may use separate vertices at one place.
  return pair->pair == this && pair->face != face && pair->begin && pair->next && pair->next->begin &&
         Vector3::Approximately(pair->BeginPosition(), EndPosition()) &&
         Vector3::Approximately(pair->EndPosition(), BeginPosition());
}

std::string HalfEdge::ToString() const {
  return MeshText::Cat({"HalfEdge ", MeshText::Format(BeginPosition(), 2), ":", MeshText::Format(EndPosition(), 2),
                        " Pair: ", MeshText::Bool(pair != nullptr), "  ID:", MeshText::Hex(MeshText::Id(this))});
}

std::string HalfEdge::DumpPolygon() const {
  std::string sb = "[Polygon]\n";
  const HalfEdge* e = this;
  // The ring is closed by construction; the bound only guards against a corrupted one.
  for (int i = 0; i < 9999; ++i) {
    // This ID is the low half of the position's hash, as in the [Position] list of Model::Dump, so
    // corners can be looked up there.
    sb += MeshText::Cat({"\t", MeshText::Format(e->BeginPosition(), 8), " P:", MeshText::Bool(e->pair != nullptr),
                         " ID:", MeshText::Hex(Vector3ExactHash{}(e->BeginPosition()) & 0xFFFFFFFFull), "\n"});
    e = e->next;
    if (e == this || !e) break;
  }
  return sb;
}
