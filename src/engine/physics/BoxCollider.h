#pragma once
// A box collider: `size` is the full edge length along the node's axes, centred at `center`.
#include "engine/physics/Collider.h"

class BoxCollider : public Collider {
  TW_FIELDS(BoxCollider)

 public:
  template <class V>
  void Fields(V& v) {
    ColliderFields(v);
    v("center", center);
    v("size", size);
  }
  Vector3 center;
  Vector3 size{1, 1, 1};

  std::unique_ptr<btCollisionShape> BuildShape(const Matrix4x4& colliderToFrame, ShapePose& pose) const override;
  float ApproximateVolume(const Matrix4x4& colliderToFrame) const override;
};
