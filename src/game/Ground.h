#pragma once
// Marks the colliders below it as ground that the men land and walk on; landings on soft ground
// do no damage.
#include "engine/Component.h"
#include "engine/Serialization.h"

class Ground : public Component {
  TW_FIELDS(Ground)

 public:
  bool soft = false;

  template <class V>
  void Fields(V& v) {
    v("soft", soft);
  }

  bool Soft() const { return soft; }
};
