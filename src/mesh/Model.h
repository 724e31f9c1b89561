#pragma once
// Editable polygon model held as a half-edge structure, so that it can be cut by a plane while the
// game runs and exported again as a renderable mesh after every change. Owns all its faces, edges,
// vertices and positions in pools; every link between them is a non-owning pointer.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Color32.h"
#include "engine/Mesh.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "mesh/CutData.h"
#include "mesh/Face.h"
#include "mesh/FlatHashMap.h"
#include "mesh/HalfEdge.h"
#include "mesh/KeyTypes.h"
#include "mesh/Plane.h"
#include "mesh/Pool.h"
#include "mesh/Vertex.h"
#include "mesh/VertexPosition.h"

class Model {
 public:
  enum class PrimitiveType : int32_t { Triangles = 0, Quads = 1, Polygons = 2 };

  // One index list of the input or output: Triangles (3 per face), Quads (4 per face) or Polygons
  // (a count n, then n indices, per face).
  class PrimitiveList {
   public:
    explicit PrimitiveList(PrimitiveType type_) : type(type_) {}
    PrimitiveList(PrimitiveType type_, std::vector<int> indices_) : type(type_), indices(std::move(indices_)) {}
    PrimitiveType Type() const { return type; }
    const std::vector<int>& Indices() const { return indices; }
    void SetIndices(std::vector<int> value) { indices = std::move(value); }

   private:
    PrimitiveType type;
    std::vector<int> indices;
  };

  struct Bounds {
    Vector3 center;
    Vector3 extents;
  };

  explicit Model(std::string name);
  // Every sub-mesh becomes one Triangles list; positions, normals, tangents, the first UV channel
  // and the colours are read.
  Model(std::string name, const Mesh& mesh);
  // Every list but the positions may be empty. Colours, tangents, UVs and normals with fewer
  // entries than positions are ignored as a whole. An index outside the positions throws
  // std::out_of_range.
  Model(std::string name, std::span<const Vector3> vertices, std::span<const Vector3> normals,
        std::span<const Vector4> tangents, std::span<const Vector2> uvs, std::span<const Color32> colors,
        const std::vector<PrimitiveList>& primitiveLists);
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  const std::string& Name() const { return name; }
  const std::vector<Vertex*>& Vertices() const { return vertices; }
  const std::vector<Face*>& Faces() const { return faces; }
  // Every position object, in creation order.
  const std::vector<VertexPosition*>& VertexPositions() const { return positionList; }
  const FlatHashMap<PositionPair, HalfEdge*, PositionPair::Hash>& OpenEdges() const { return openEdges; }
  int FaceCount() const { return (int)faces.size(); }

  // Export. Absent (null) attribute outputs are skipped; every face becomes a triangle fan in the
  // index list of its primitive list, and lists exist for every number up to the largest used.
  void ToArrays(std::vector<Vector3>& verticesOut, std::vector<Vector3>* normalsOut, std::vector<Vector4>* tangentsOut,
                std::vector<Vector2>* uvsOut, std::vector<Color32>* colorsOut,
                std::vector<PrimitiveList>& primitiveListsOut) const;
  void FillMeshPN(Mesh& mesh) const;
  void FillMeshPNT(Mesh& mesh) const;
  void FillMeshPNTT(Mesh& mesh) const;
  static void FillMeshIndices(Mesh& mesh, const std::vector<PrimitiveList>& primitiveLists);

  float CalcSurfaceArea() const;
  // Enclosed volume by the divergence theorem over the faces' triangle fans; meaningful for a
  // closed model with outward faces.
  float CalcVolume() const;
  Bounds CalcBounds() const;
  float CalcMaxDistanceFrom(Vector3 p) const;
  bool IsClosed(bool fullCheck) const;
  bool IsAllFaceConvex() const;
  bool Validate(std::string* report = nullptr) const;
  std::string Dump() const;
  std::string DumpOpenEdges(bool fullCheck) const;

  // Gives every face its own corner vertices with the face normal (flat shading).
  void SharpenEdges();
  // Moves every position by a uniform random offset in [-width, width] per axis, drawn from a
  // generator seeded with `seed`, then rekeys the position dictionary.
  void Purtuabate(float width, uint32_t seed = 1);

  // Building blocks of construction and of the cut.
  Face* CreateEmptyFace(int primitiveListIndex);
  Face* CreateEmptyFace(int primitiveListIndex, Vector3 normal);
  Face* CreateEmptyFace(const Face& srcFace);
  VertexPosition* GetOrCreateVertexPositionCopy(Vector3 value, Vertex* vertex);
  Vertex* GetOrCreateVertexCopy(Vertex* src);
  HalfEdge* AddVertexCopyToFace(Face* face, Vertex* src);
  void CloseFace(Face* face);
  void ConnectEdges(HalfEdge* e);
  Face* AddCopy(const Face& srcFace, CutData& cutData);

  // Splits this model by the plane into the empty models `front` (positive side) and `back`, each
  // closed with cap faces along the section. This model is only read. Throws std::runtime_error
  // with "Infinite loop", "Infinite loop detected." or "BAKANA" when a walk bound trips, or
  // "Cut face edge without pair" when a cap cannot be carved; the pieces are then incomplete.
  // A crossing point within the near-equality distance of an end of its edge becomes that corner,
  // which then lies on the section for every face around it, so that no piece gets an edge too
  // short to validate or a corner that rounding bends the wrong way; a part of a face left
  // without area is not made. When the plane crosses the model, open edges of a piece that lie
  // in the plane are capped along with the section. The pieces find their copies of source
  // vertices through the cut's tables: GetOrCreateVertexCopy on a piece knows only the cap
  // vertices.
  // A tripped bound raises CutBounds::Exceeded (a std::runtime_error with the same texts); `bounds`
  // lifts them for offline use. Front parts of crossed faces that fail validation (slivers) are
  // logged once per cut, with their count and the first one's dump.
  void Cut(Model& front, Model& back, const Plane& plane, float onPlaneTorrelance, int cutFacePrimitiveListIndex,
           Vector2 cutFaceUvCenter, float cutFaceUvScale, const CutBounds& bounds = CutBounds()) const;

 private:
  friend class Face;
  friend class CutData;
  HalfEdge* NewHalfEdge(Face* face, Vertex* begin) { return edgePool.New(face, begin); }
  Face* NewFace(int primitiveListIndex, Vector3 normal) {
    Face* f = facePool.New(*this, primitiveListIndex, normal, (int)faces.size());
    faces.push_back(f);
    return f;
  }
  Vertex* NewVertex();
  void Initialize(std::span<const Vector3> positions, std::span<const Vector3> normals,
                  std::span<const Vector4> tangents, std::span<const Vector2> uvs, std::span<const Color32> colors,
                  const std::vector<PrimitiveList>& primitiveLists);
  void AddPolygon(int primitiveListIndex, std::span<const int> corners);
  template <class Fill>
  void FillMesh(Mesh& mesh, Fill fill) const;

  // Adds the positions that a cut made without the dictionary (it keys them itself) to it.
  void IndexPositions();

  // Steps of the cut, run on the piece being built.
  static CutData::Crossing FindCrossing(const Face& srcFace, float t, CutData& cutData);
  // Merges crossing points within the near-equality distance of an end of their edge into it and
  // puts every corner a crossing point fell onto on the plane; returns how many corners that put
  // on the plane.
  static int MergeCrossingsIntoCorners(CutData& cutData);
  static void CutFaceConvex(Model& frontModel, Model& backModel, const Face& srcFace, const CutData::Crossing& c,
                            CutData& cutData);
  Face* AddCutPart(const Face& srcFace, CutData& cutData, CutData::Piece& piece, CutData::EdgeSet& cutEdges);
  void AddWholeCopy(const Face& srcFace, CutData& cutData, CutData::Piece& piece, CutData::Side side,
                    bool pairTwins);
  Vertex* GetOrCreateKeyedCopy(Vertex* src, CutData& cutData, CutData::Piece& piece);
  // GetOrCreateKeyedCopy with the look-up of a copy already made inline.
  Vertex* KeyedCopy(Vertex* src, CutData& cutData, CutData::Piece& piece) {
    Vertex* copy = piece.vertexCopies[(size_t)src->Index()];
    return copy ? copy : GetOrCreateKeyedCopy(src, cutData, piece);
  }
  Vertex* GetOrCreateOwnVertexCopy(Vertex* src);
  void AddCutFace(CutData& cutData, const Plane& plane, float t, Vector2 uvCenter, float uvScale,
                  int primitiveListIndex, CutData::EdgeSet& cutEdges, CutData::Piece& piece, bool againstPlane);
  bool FindCutEdgeLoop(CutData& cutData, const Plane& plane, float t, CutData::EdgeSet& cutEdges,
                       const CutData::Piece& piece);
  Face* CreateCutFace(CutData& cutData, const Plane& plane, Vector2 uvCenter, float uvScale, int primitiveListIndex,
                      bool againstPlane);
  void DivideToConvex(Face* face, CutData& cutData);
  int CarveTriangleFrom(Face* face, CutData& cutData, int start);
  bool TryCarveTriangleFrom(Face* face, int center, CutData& cutData, bool allowStraight);

  std::string name;
  Pool<VertexPosition> positionPool;
  Pool<Vertex> vertexPool;
  Pool<HalfEdge> edgePool;
  Pool<Face> facePool;
  std::vector<Vertex*> vertices;
  std::vector<Face*> faces;
  std::vector<VertexPosition*> positionList;
  FlatHashMap<PositionPair, HalfEdge*, PositionPair::Hash> openEdges;
  FlatHashMap<Vector3, VertexPosition*, Vector3ExactHash> vertexPositions;
  FlatHashMap<const Vertex*, Vertex*, PointerHash> vertexDic;
  // How many of positionList are in vertexPositions: a cut adds positions without it.
  size_t indexedPositions = 0;
  // Whether two position objects hold the same value (only Purtuabate can make that happen).
  bool sharedPositionValues = false;
  // Third edges on one pair of positions refused by ConnectEdges. A cut pairs the copies of two
  // twins directly only when there are none, as pairing by positions would do the same.
  int edgeConflicts = 0;
};
