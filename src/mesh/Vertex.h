#pragma once
// The attributes of a face corner; faces that share a corner may share the vertex (smooth shading).
#include "engine/Color32.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "mesh/VertexPosition.h"

class HalfEdge;

class Vertex {
 public:
  Vertex() = default;
  // Copies the attributes and the shared position, not the first edge or the index.
  Vertex(const Vertex& src, ::VertexPosition* position_)
      : normal(src.normal), uv(src.uv), tangent(src.tangent), color(src.color), position(position_) {}
  // Copies the attributes and the shared position, not the first edge.
  Vertex(const Vertex& src) : Vertex(src, src.position) {}
  Vertex& operator=(const Vertex&) = delete;

  ::VertexPosition* VertexPosition() const { return position; }
  Vector3 Position() const { return position->Value(); }
  Vector3 Normal() const { return normal; }
  Vector2 Uv() const { return uv; }
  Vector4 Tangent() const { return tangent; }
  Color32 Color() const { return color; }
  HalfEdge* FirstEdge() const { return firstEdge; }
  // Place in the owner's vertex list (or, for a cut's interpolated vertex, its key in that cut);
  // -1 when the vertex belongs to nothing. Lets a cut find copies by table instead of by hash.
  int Index() const { return index; }

  void SetPosition(::VertexPosition* p) { position = p; }
  void SetNormal(Vector3 v) { normal = v; }
  void SetUv(Vector2 v) { uv = v; }
  void SetTangent(Vector4 v) { tangent = v; }
  void SetColor(Color32 c) { color = c; }
  void SetFirstEdge(HalfEdge* e) { firstEdge = e; }
  void SetIndex(int i) { index = i; }

  // Interpolates every attribute but the position between a and b (blend clamped to [0, 1]).
  void SetLerpExceptPosition(const Vertex& a, const Vertex& b, float blend);
  static void SetLerp(Vertex& dst, const Vertex& a, const Vertex& b, ::VertexPosition* position, float blend);

  bool Validate() const { return position != nullptr && firstEdge != nullptr; }

 private:
  Vector3 normal;
  Vector2 uv;
  Vector4 tangent;
  Color32 color;
  int index = -1;
  ::VertexPosition* position = nullptr;
  HalfEdge* firstEdge = nullptr;
};
