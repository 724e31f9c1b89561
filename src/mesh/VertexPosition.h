#pragma once
// One point in space, shared by every corner of a model that lies exactly there.
#include "engine/Vector3.h"

class Vertex;

class VertexPosition {
 public:
  explicit VertexPosition(Vector3 value_) : value(value_) {}
  Vector3 Value() const { return value; }
  Vertex* FirstVertex() const { return firstVertex; }
  // Place in the owner's position list (or, for a cut's interpolated point, its key in that cut).
  int Index() const { return index; }
  void SetIndex(int i) { index = i; }
  void SetFirstVertex(Vertex* v) { firstVertex = v; }
  // Moves the point in place; the owner's dictionary is not rekeyed.
  void Add(Vector3 delta) { value += delta; }
  bool Validate() const { return firstVertex != nullptr; }

 private:
  Vector3 value;
  int index = -1;
  Vertex* firstVertex = nullptr;
};
