#pragma once
// Renderable mesh data (positions, shading attributes, sub-meshes of 16-bit triangle indices).
// Holds no GPU state: the renderer re-uploads whenever Version() has changed.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Color32.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

class Mesh {
 public:
  explicit Mesh(std::string name = "");

  const std::string& Name() const { return name; }
  void SetName(std::string value);

  // Replacing the positions with a different count drops the other attributes and all indices,
  // since they would no longer match; the sub-mesh count is kept.
  void SetVertices(std::vector<Vector3> values);
  // Each attribute list is either empty or holds one entry per vertex; other sizes throw.
  void SetNormals(std::vector<Vector3> values);
  void SetTangents(std::vector<Vector4> values);
  void SetUv(std::vector<Vector2> values);
  void SetColors(std::vector<Color32> values);

  const std::vector<Vector3>& Vertices() const { return vertices; }
  const std::vector<Vector3>& Normals() const { return normals; }
  const std::vector<Vector4>& Tangents() const { return tangents; }
  const std::vector<Vector2>& Uv() const { return uv; }
  const std::vector<Color32>& Colors() const { return colors; }
  int VertexCount() const { return (int)vertices.size(); }

  int SubMeshCount() const { return (int)subMeshes.size(); }
  // Growing adds empty sub-meshes; shrinking drops the last ones.
  void SetSubMeshCount(int count);
  // A triangle list for one sub-mesh; the sub-mesh count grows to hold `subMesh`. Every index must
  // refer to an existing vertex and the count must be a multiple of three.
  void SetTriangles(std::span<const int> indices, int subMesh);
  void SetTriangles(std::span<const uint16_t> indices, int subMesh);
  const std::vector<uint16_t>& GetTriangles(int subMesh) const;

  // Empties every attribute and sub-mesh; the name stays.
  void Clear();
  // Per-vertex normals from the area-weighted normals Cross(p1 - p0, p2 - p0) of the triangles
  // using the vertex. Vertices are not merged by position, so split vertices keep hard edges.
  void RecalculateNormals();
  // Per-vertex tangents from positions, normals and UVs; w is -1 where the UV mapping is mirrored.
  void RecalculateTangents();
  // Axis-aligned bounds of all positions (zero for an empty mesh).
  void RecalculateBounds();
  Vector3 BoundsCenter() const { return boundsCenter; }
  Vector3 BoundsSize() const { return boundsSize; }

  // Grows by one with every change.
  uint64_t Version() const { return version; }
  // Unique in the process (a copy shares its source's), so that caches keyed by address can
  // tell a new mesh at a reused address from the one that lived there before.
  uint64_t Id() const { return id; }

 private:
  template <class T>
  void SetAttribute(std::vector<T>& target, std::vector<T> values);
  void Touch() { ++version; }

  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;
  std::vector<Vector2> uv;
  std::vector<Color32> colors;
  std::vector<std::vector<uint16_t>> subMeshes;
  Vector3 boundsCenter;
  Vector3 boundsSize;
  uint64_t version = 0;
  static inline uint64_t lastId = 0;
  uint64_t id = ++lastId;
};
