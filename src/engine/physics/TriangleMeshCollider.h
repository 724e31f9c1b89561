#pragma once
// A static triangle mesh (the course), from positions and triangle indices in node space. Only
// static: under a body it acts as the convex hull of its vertices and a warning is logged.
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

class Mesh;
class btTriangleIndexVertexArray;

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
  const std::vector<Vector3>& Positions() const { return positions; }
  const std::vector<int>& Indices() const { return indices; }

  bool IsConvex() const override { return false; }
  std::unique_ptr<btCollisionShape> BuildShape(const Matrix4x4& colliderToFrame, ShapePose& pose) const override;

 private:
  std::vector<Vector3> positions;
  std::vector<int> indices;
  // Bullet reads the baked vertices through this array while the shape lives.
  mutable std::vector<float> bakedVertices;
  mutable std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
};
