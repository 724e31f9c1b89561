#pragma once
// A sphere collider of `radius` at `center` (node space; the largest axis scale applies).
#include "engine/physics/Collider.h"

class SphereCollider : public Collider {
  TW_FIELDS(SphereCollider)

 public:
  template <class V>
  void Fields(V& v) {
    ColliderFields(v);
    v("center", center);
    v("radius", radius);
  }
  Vector3 center;
  float radius = 0.5f;

  // Changes the radius and updates the world (a trigger that grows and shrinks at run time).
  void SetRadius(float value);

  std::unique_ptr<btCollisionShape> BuildShape(const Matrix4x4& colliderToFrame, ShapePose& pose) const override;
  float ApproximateVolume(const Matrix4x4& colliderToFrame) const override;
};
