#include "mesh/CutData.h"

#include "engine/Mathf.h"

Vertex* CutData::CreateLerpVertex(Vertex* v0, Vertex* v1, float blend) {
  VertexPair key(v0, v1);
  if (Vertex** found = vertices.Find(key)) return *found;
  Vertex* v = vertexPool.New();
  PositionPair positionKey(v0->Position(), v1->Position());
  VertexPosition* position;
  if (VertexPosition** p = vertexPositions.Find(positionKey)) {
    position = *p;
  } else {
    Vector3 a = v0->Position(), b = v1->Position();
    position = positionPool.New(a + (b - a) * Mathf::Clamp01(blend));
    position->SetFirstVertex(v);
    vertexPositions.TryEmplace(positionKey, position);
    signedDistances.TryEmplace(position->Value(), 0.0f);
  }
  v->SetLerpExceptPosition(*v0, *v1, blend);
  v->SetPosition(position);
  vertices.TryEmplace(key, v);
  return v;
}

float CutData::GetSignedDistance(const HalfEdge* e, const Plane& plane) {
  Vector3 p = e->BeginPosition();
  auto [value, inserted] = signedDistances.TryEmplace(p, 0.0f);
  if (inserted) *value = plane.GetDistanceToPoint(p);
  return *value;
}

float CutData::GetCrossValue(Vector3 normal, Vector3 p0, Vector3 p1, Vector3 p2) {
  auto [value, inserted] = edgeCrossValues.TryEmplace(EdgeRun{normal, p0, p1, p2}, 0.0f);
  if (inserted) *value = Vector3::Dot(normal, Vector3::Cross(p1 - p0, p2 - p1));
  return *value;
}

bool CutData::IsInFrontOfEdge(Vector3 point, Vector3 edgeBegin, Vector3 edgeEnd, Vector3 normal) {
  auto [value, inserted] = pointInclusions.TryEmplace(PointinclusionKey{point, edgeBegin, edgeEnd, normal}, false);
  if (inserted) *value = EdgeSideTest(point, edgeBegin, edgeEnd, normal);
  return *value;
}

bool CutData::EdgeSideTest(Vector3 point, Vector3 edgeBegin, Vector3 edgeEnd, Vector3 faceNormal) {
  return Vector3::Dot(point - edgeBegin, Vector3::Cross(faceNormal, edgeEnd - edgeBegin)) >= 0.0f;
}
