#pragma once
// A cutting edge, on the course or carried by a man: its node's up axis is the edge direction.
// Body parts and obstacles that touch it cut themselves; its trigger colliders report the parts
// that pass through them.
#include "engine/Component.h"
#include "engine/Serialization.h"
#include "engine/Vector3.h"
#include "engine/physics/ITriggerReceiver.h"

class Blade : public Component, public ITriggerReceiver {
  TW_FIELDS(Blade)

 public:
  template <class V>
  void Fields(V&) {}

  Vector3 EdgeVector() const;
  Vector3 EdgeCenter() const;

  void OnTriggerEnter(Collider* other) override;
};
