#pragma once
// Draws a plain box of a given size and colour on a renderer that has no mesh of its own: the
// look of the course's blades and pillars, and of the stage the screens' men stand on.
#include <string>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Serialization.h"
#include "engine/Vector3.h"
#include "engine/render/MeshRenderer.h"

class BoxVisual : public Component {
  TW_FIELDS(BoxVisual)

 public:
  MeshRenderer* renderer = nullptr;
  Vector3 size{1, 1, 1};
  Color color{0.8f, 0.8f, 0.85f, 1};
  float metallic = 0;
  // Material name; blades are named with "Blade" so that colouring a man leaves them alone.
  std::string materialName = "Box";
  // Blended over what is behind by the colour's alpha (a see-through stage under a screen's men).
  bool transparent = false;

  template <class V>
  void Fields(V& v) {
    v("renderer", renderer);
    v("size", size);
    v("color", color);
    v("metallic", metallic);
    v("materialName", materialName);
    v("transparent", transparent);
  }

  void OnCreated() override;
};
