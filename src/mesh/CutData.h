#pragma once
// Working data of one plane cut: scratch lists, the section edges still waiting for a cap, the
// caches that make every signed distance and interpolated vertex once, and the keyed tables
// through which the pieces find the copies they already made.
#include <memory>
#include <string>
#include <vector>

#include "engine/Vector3.h"
#include "mesh/CutBounds.h"
#include "mesh/Face.h"
#include "mesh/FlatHashMap.h"
#include "mesh/HalfEdge.h"
#include "mesh/KeyTypes.h"
#include "mesh/Plane.h"
#include "mesh/Pool.h"
#include "mesh/Vertex.h"
#include "mesh/VertexPosition.h"

class Model;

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
    void Clear() {
      members.Recycle();
      order.clear();
      cursor = 0;
    }

   private:
    FlatHashMap<HalfEdge*, bool, PointerHash> members;
    std::vector<HalfEdge*> order;
    size_t cursor = 0;
  };

  // What one piece has made so far, by key (see Bind): a cut copies every source vertex and
  // position at most once per piece, and a table finds the copy without hashing.
  struct Piece {
    std::vector<Vertex*> vertexCopies;            // vertex key -> the piece's copy
    std::vector<VertexPosition*> positionCopies;  // position key -> the piece's position
    std::vector<int> positionKeys;                // the piece's position index -> position key, -1 if none
  };

  // Where a face with corners on both sides leaves the front run (entry edge, into the first back
  // corner) and comes back (exit edge, into the first front corner), and the section's two ends.
  struct Crossing {
    HalfEdge* entry = nullptr;
    HalfEdge* exit = nullptr;
    Vertex* entryPoint = nullptr;
    Vertex* exitPoint = nullptr;
    bool entryIsNew = false;
    bool exitIsNew = false;
  };

  // The piece a source face goes to (Both: it is split between them).
  enum class Side : unsigned char { Front, Back, Both };

  CutData() = default;
  CutData(const CutData&) = delete;
  CutData& operator=(const CutData&) = delete;

  // Empties everything for the next cut; the tables keep their memory (a dictionary only when the
  // last cut used a fair part of it). The vertices and positions made by CreateLerpVertex are gone.
  void Reset();
  // Working data of the cuts on this thread, reused from cut to cut so that a cut writes into
  // tables it already holds instead of allocating (and faulting in) fresh ones. A lease hands the
  // thread's spare out, reset, and takes it back at its end; a lease taken while another is out
  // gets a data of its own.
  class Lease {
   public:
    Lease();
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    CutData& operator*() const { return *data; }

   private:
    std::unique_ptr<CutData> data;
  };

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

  // ---- keyed tables of Model::Cut ----
  // Prepares a cut of `source` by `plane`, starting from Reset. Source vertex i gets key i and source position j key j
  // (positions sharing a value share the key of the first); interpolated vertices and positions
  // get the keys after them, and an interpolated point equal to an existing one takes its key.
  // The signed distance of every source position is computed here, once.
  void Bind(const Model& source, const Plane& plane);
  // A source corner that a crossing point fell onto (merged, or equal by value) lies on the
  // section: its distance becomes 0. True when that moved a source corner onto the plane.
  bool PutOnPlaneIfCorner(int key) {
    if (key >= sourcePositionCount || distances[(size_t)key] == 0.0f) return false;
    distances[(size_t)key] = 0.0f;
    return true;
  }
  // Gives the source vertices the distances of their positions again, after corners were put on
  // the plane.
  void RefreshSourceDistances();
  // The key of a source or interpolated position, after merging.
  int PositionKey(const VertexPosition* p) {
    int k = p->Index();
    if (k < sourcePositionCount) return remap.empty() ? k : remap[(size_t)k];
    return Find(k);
  }
  int PositionKey(const Vertex* v) { return PositionKey(v->VertexPosition()); }
  Vector3 KeyValue(int key) const {
    return key < sourcePositionCount ? sourcePositions[(size_t)key]->Value()
                                     : interpolated[(size_t)(key - sourcePositionCount)]->Value();
  }
  // Signed distance of a source or interpolated vertex (0 for an interpolated one).
  float Distance(const Vertex* v) { return distances[(size_t)PositionKey(v)]; }
  // Signed distance of a source vertex, before any merge.
  float SourceDistance(const Vertex* v) const { return vertexDistances[(size_t)v->Index()]; }
  // The piece a source face goes to.
  Side FaceSide(const Face& srcFace) const { return faceSides[(size_t)srcFace.Index()]; }
  // Faces of more corners than this find the copies of their edges through a dictionary rather
  // than by walking the ring.
  static constexpr int WalkedRing = 16;
  // Notes that `copy` is the whole copy of the source face `srcFace`.
  void RecordWholeCopy(const Face& srcFace, Face* copy) { faceCopies[(size_t)srcFace.Index()] = copy; }
  // Notes the edges of a whole copy of more than WalkedRing corners.
  void RecordBigFaceEdges(const Face& srcFace, const Face& copy);
  // The copy of an edge of a source face already copied whole: the edge at the same place in the
  // copy's ring (null when `srcEdge` is not in its face's ring).
  HalfEdge* WholeCopyOf(const HalfEdge* srcEdge);
  // Signed distance of a position of a piece built by this cut.
  float PieceDistance(const Piece& piece, const VertexPosition* p, const Plane& plane) const;
  // Makes the two keys one position, at the value of the lower key (a source corner when one of
  // them is); false when they already are one. Two source corners are never merged: that would
  // move a corner of faces that are copied whole.
  bool Merge(int a, int b);
  // Sizes the pieces' tables for every key made so far; the pieces are still empty, or their
  // positions have no key.
  void SizeTables(const Model& frontModel, const Model& backModel);

  // The walk bounds of the cut in progress.
  CutBounds bounds;
  // Front parts of crossed faces that failed validation in this cut, and the first one's dump.
  int badFrontFaces = 0;
  std::string firstBadFrontFace;

  std::vector<HalfEdge*> faceEdges;
  std::vector<Vertex*> faceVertices;
  EdgeSet frontCutEdges;
  EdgeSet backCutEdges;
  FlatHashMap<EdgeRun, float, EdgeRun::Hash> edgeCrossValues;
  FlatHashMap<PointinclusionKey, bool, PointinclusionKey::Hash> pointInclusions;
  FlatHashMap<VertexPair, Vertex*, VertexPair::Hash> vertices;
  FlatHashMap<PositionPair, VertexPosition*, PositionPair::Hash> vertexPositions;
  FlatHashMap<Vector3, float, Vector3ExactHash> signedDistances;

  // Filled by Model::Cut.
  std::vector<Side> faceSides;  // by source face index
  // By source face index, set when the face is copied whole: the copy. Read only for faces copied
  // already, so it is never cleared.
  std::unique_ptr<Face*[]> faceCopies;
  size_t faceCopiesCapacity = 0;
  // Source edge -> copy, for the whole copies of faces of more than WalkedRing corners.
  FlatHashMap<const HalfEdge*, HalfEdge*, PointerHash> bigFaceEdgeCopies;
  std::vector<Crossing> crossings;
  Piece front, back;
  // Scratch of cap carving: the cap's ring of edges and their begin positions, one array per
  // coordinate so that the point tests over all corners run four or more at a time.
  std::vector<HalfEdge*> ringEdges;
  std::vector<float> ringX, ringY, ringZ;
  std::vector<const VertexPosition*> loopPositions;

 private:
  int Find(int k) {
    while (parent[(size_t)k] != k) {
      int up = parent[(size_t)parent[(size_t)k]];
      parent[(size_t)k] = up;
      k = up;
    }
    return k;
  }
  int NewInterpolatedKey(VertexPosition* first);

  Pool<Vertex> vertexPool;
  Pool<VertexPosition> positionPool;

  int sourceVertexCount = 0;
  int sourcePositionCount = 0;
  int lerpVertexCount = 0;
  // The source's positions by key; interpolated points by key - sourcePositionCount.
  VertexPosition* const* sourcePositions = nullptr;
  Vertex* const* sourceVertices = nullptr;  // by source vertex index
  std::vector<float> vertexDistances;  // by source vertex index
  std::vector<VertexPosition*> interpolated;
  // Signed distance and merge parent, by position key.
  std::vector<float> distances;
  std::vector<int> parent;
  // Only when two source positions share a value: key of each source position.
  std::vector<int> remap;
  // Source positions so close to the plane that a crossing point may come out equal to them, and
  // the interpolated values seen so far, each with its key.
  FlatHashMap<Vector3, int, Vector3ExactHash> nearPlane;
  FlatHashMap<Vector3, int, Vector3ExactHash> interpolatedKeys;
};
