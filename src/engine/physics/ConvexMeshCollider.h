#pragma once
// The convex hull of a point set in node space (a dynamic body's mesh, the cut pieces). The points
// can be replaced at run time; the body's inertia follows when it is computed from its colliders.
#include <vector>

#include "engine/physics/Collider.h"

class Mesh;

class ConvexMeshCollider : public Collider {
  TW_FIELDS(ConvexMeshCollider)

 public:
  template <class V>
  void Fields(V& v) {
    ColliderFields(v);
    v("points", points);
  }
  // Hull points in node space. Set them with SetPoints or SetMesh so that the world sees the change.
  std::vector<Vector3> points;
  // Meets static triangle meshes through their coarse surface where they have one
  // (TriangleMeshCollider::SetCoarseSurface): for loose props, whose every contact with a fine
  // course would cost many triangle tests. Takes effect when the shape is next built.
  bool usesCoarseSurface = false;

  void SetPoints(std::vector<Vector3> value);
  // The hull of the mesh's vertex positions.
  void SetMesh(const Mesh& mesh);

  // Gap Bullet keeps around hulls; small so that thin limbs keep their size.
  static constexpr float kMargin = 0.01f;

  std::unique_ptr<btCollisionShape> BuildShape(const Matrix4x4& colliderToFrame, ShapePose& pose) const override;
  float ApproximateVolume(const Matrix4x4& colliderToFrame) const override;
};
