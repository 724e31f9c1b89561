#pragma once
// Places the play screen's widgets on a window of any size: positions are given in reference
// units of a 540 x 960 portrait screen, relative to an anchor point of the window (0..1 across,
// top-left origin), and scaled so that the reference screen fits the window; on a window of more
// pixels (a larger or denser display) everything grows in proportion.
#include "engine/Vector2.h"

namespace Velbo {

class UiLayout {
 public:
  static constexpr float kReferenceWidth = 540;
  static constexpr float kReferenceHeight = 960;

  // A rectangle in window pixels, top-left origin.
  struct Rect {
    Vector2 min;
    Vector2 max;
    bool Contains(Vector2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    Vector2 Center() const { return (min + max) * 0.5f; }
    Vector2 Size() const { return max - min; }
    static Rect Centered(Vector2 center, Vector2 size) { return {center - size * 0.5f, center + size * 0.5f}; }
  };

  UiLayout(int pixelWidth, int pixelHeight);
  // The screen as the window last reported it.
  static UiLayout FromScreen();

  float Width() const { return width; }
  float Height() const { return height; }
  // Pixels per reference unit.
  float Scale() const { return scale; }
  // The pixel position of `offset` reference units from the anchor point.
  Vector2 Place(Vector2 anchor, Vector2 offset) const;
  // The pixel rectangle of `size` reference units centred `offset` units from the anchor point.
  Rect PlaceRect(Vector2 anchor, Vector2 offset, Vector2 size) const;
  // A pointer position of the input module (pixels, bottom-left origin) in this layout's pixels.
  Vector2 FromInputPosition(Vector2 inputPosition) const;

 private:
  float width;
  float height;
  float scale;
};

}  // namespace Velbo
