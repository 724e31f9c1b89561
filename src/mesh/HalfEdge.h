#pragma once
// One directed edge of one face: begins at a corner, ends where the next edge begins, and is
// paired with its twin on the neighbouring face once that face exists.
#include <string>

#include "engine/Vector3.h"
#include "mesh/Vertex.h"

class Face;

class HalfEdge {
 public:
  // Makes the new edge the first edge of `begin`.
  HalfEdge(::Face* face_, Vertex* begin_) : begin(begin_), face(face_) {
    if (begin) begin->SetFirstEdge(this);
  }

  Vertex* Begin() const { return begin; }
  Vertex* End() const { return next->begin; }
  Vector3 BeginPosition() const { return begin->Position(); }
  Vector3 EndPosition() const { return next->begin->Position(); }
  HalfEdge* Next() const { return next; }
  HalfEdge* Prev() const { return prev; }
  HalfEdge* Pair() const { return pair; }
  ::Face* Face() const { return face; }

  void SetBegin(Vertex* v) { begin = v; }
  static void Link(HalfEdge* prev, HalfEdge* next) {
    prev->next = next;
    next->prev = prev;
  }
  // Makes the two edges twins both ways.
  static void ConnectFace(HalfEdge* e0, HalfEdge* e1) {
    e0->pair = e1;
    e1->pair = e0;
  }

  bool Validate() const;
  std::string ToString() const;
  std::string DumpPolygon() const;

 private:
  Vertex* begin;
  HalfEdge* next = this;
  HalfEdge* prev = this;
  HalfEdge* pair = nullptr;
  ::Face* face;
};
