#pragma once
// A capsule collider along node axis `direction` (0 = x, 1 = y, 2 = z): `height` is the full length
// tip to tip (at least twice the radius), centred at `center`.
#include "engine/physics/Collider.h"

class CapsuleCollider : public Collider {
  TW_FIELDS(CapsuleCollider)

 public:
  template <class V>
  void Fields(V& v) {
    ColliderFields(v);
    v("center", center);
    v("radius", radius);
    v("height", height);
    v("direction", direction);
  }
  Vector3 center;
  float radius = 0.5f;
  float height = 2;
  int direction = 1;

  std::unique_ptr<btCollisionShape> BuildShape(const Matrix4x4& colliderToFrame, ShapePose& pose) const override;
  float ApproximateVolume(const Matrix4x4& colliderToFrame) const override;
};
