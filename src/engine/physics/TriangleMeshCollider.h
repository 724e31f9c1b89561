#pragma once
// A static triangle mesh (the course), from positions and triangle indices in node space. Only
// static: under a body it acts as the convex hull of its vertices and a warning is logged. It may
// carry a second, coarse surface over the same positions, which only hulls that ask for it meet.
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

class Mesh;
class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

class TriangleMeshCollider : public Collider {
  TW_FIELDS(TriangleMeshCollider)

 public:
  template <class V>
  void Fields(V& v) {
    ColliderFields(v);
  }
  TriangleMeshCollider();
  ~TriangleMeshCollider() override;

  // Three indices per triangle; indices must refer to existing positions (else std::invalid_argument).
  void SetMesh(std::vector<Vector3> positions, std::vector<int> indices);
  // Every sub-mesh of a renderable mesh.
  void SetMesh(const Mesh& mesh);
  // The coarse surface: three indices per triangle into the positions of the mesh set last (else
  // std::invalid_argument); empty for none. Hulls whose ConvexMeshCollider::usesCoarseSurface is
  // set collide with these triangles instead of the mesh's; contacts are still this collider's,
  // and queries always see the mesh. A new SetMesh drops it.
  void SetCoarseSurface(std::vector<int> indices);
  const std::vector<Vector3>& Positions() const { return positions; }
  const std::vector<int>& Indices() const { return indices; }
  const std::vector<int>& CoarseIndices() const { return coarseIndices; }

  bool IsConvex() const override { return false; }
  std::unique_ptr<btCollisionShape> BuildShape(const Matrix4x4& colliderToFrame, ShapePose& pose) const override;

 private:
  std::vector<Vector3> positions;
  std::vector<int> indices;
  std::vector<int> coarseIndices;
  // Bullet reads the baked vertices through these arrays while the shape lives.
  mutable std::vector<float> bakedVertices;
  mutable std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  mutable std::unique_ptr<btTriangleIndexVertexArray> coarseInterface;
  // The coarse surface's shape, which the built shape points to through its user pointer.
  mutable std::unique_ptr<btBvhTriangleMeshShape> coarseShape;
};
