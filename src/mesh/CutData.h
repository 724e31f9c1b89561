#pragma once
// Working data of one plane cut: scratch lists, the section edges still waiting for a cap, and the
// caches that make every signed distance, corner turn, point test and interpolated vertex once.
#include <vector>

#include "engine/Vector3.h"
#include "mesh/FlatHashMap.h"
#include "mesh/HalfEdge.h"
#include "mesh/KeyTypes.h"
#include "mesh/Plane.h"
#include "mesh/Pool.h"
#include "mesh/Vertex.h"
#include "mesh/VertexPosition.h"

class CutData {
 public:
  // A set of edges that hands them out in insertion order, so that a cut is reproducible.
  class EdgeSet {
   public:
    void Add(HalfEdge* e) {
      if (members.TryEmplace(e, true).second) order.push_back(e);
    }
    bool Remove(HalfEdge* e) { return members.Erase(e); }
    bool Contains(HalfEdge* e) const { return members.Contains(e); }
    bool Empty() const { return members.Empty(); }
    size_t Size() const { return members.Size(); }
    // The earliest added edge still in the set; the set must not be empty.
    HalfEdge* First() {
      while (!members.Contains(order[cursor])) ++cursor;
      return order[cursor];
    }

   private:
    FlatHashMap<HalfEdge*, bool, PointerHash> members;
    std::vector<HalfEdge*> order;
    size_t cursor = 0;
  };

  CutData() = default;
  CutData(const CutData&) = delete;
  CutData& operator=(const CutData&) = delete;

  // The vertex interpolated between v0 and v1, made once per pair of vertices; its position is
  // made once per pair of positions and has signed distance 0.
  Vertex* CreateLerpVertex(Vertex* v0, Vertex* v1, float blend);
  // Signed distance of e's begin position, the first value computed for that position.
  float GetSignedDistance(const HalfEdge* e, const Plane& plane);
  // normal · ((p1 - p0) x (p2 - p1)): positive for a corner turning counter-clockwise about normal.
  float GetCrossValue(Vector3 normal, Vector3 p0, Vector3 p1, Vector3 p2);
  // True when point lies on the inner side of the directed edge (or on its line).
  bool IsInFrontOfEdge(Vector3 point, Vector3 edgeBegin, Vector3 edgeEnd, Vector3 normal);
  // (point - edgeBegin) · (faceNormal x (edgeEnd - edgeBegin)) >= 0, uncached.
  static bool EdgeSideTest(Vector3 point, Vector3 edgeBegin, Vector3 edgeEnd, Vector3 faceNormal);

  std::vector<HalfEdge*> faceEdges;
  std::vector<Vertex*> faceVertices;
  EdgeSet frontCutEdges;
  EdgeSet backCutEdges;
  FlatHashMap<EdgeRun, float, EdgeRun::Hash> edgeCrossValues;
  FlatHashMap<PointinclusionKey, bool, PointinclusionKey::Hash> pointInclusions;
  FlatHashMap<VertexPair, Vertex*, VertexPair::Hash> vertices;
  FlatHashMap<PositionPair, VertexPosition*, PositionPair::Hash> vertexPositions;
  FlatHashMap<Vector3, float, Vector3ExactHash> signedDistances;

 private:
  Pool<Vertex> vertexPool;
  Pool<VertexPosition> positionPool;
};
