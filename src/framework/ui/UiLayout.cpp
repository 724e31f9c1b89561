/*
 * Converts anchors, reference units and pointer positions into window pixels for one window size,
 * fixed at construction.
 */
#include "framework/ui/UiLayout.h"

#include <algorithm>

#include "engine/input/Screen.h"

namespace Velbo {

UiLayout::UiLayout(int pixelWidth, int pixelHeight)
    : width((float)std::max(1, pixelWidth)),
      height((float)std::max(1, pixelHeight)),
      scale(std::min(width / kReferenceWidth, height / kReferenceHeight)) {}

UiLayout UiLayout::FromScreen() { return UiLayout(Screen::Width(), Screen::Height()); }

Vector2 UiLayout::Place(Vector2 anchor, Vector2 offset) const {
  return Vector2(anchor.x * width + offset.x * scale, anchor.y * height + offset.y * scale);
}

UiLayout::Rect UiLayout::PlaceRect(Vector2 anchor, Vector2 offset, Vector2 size) const {
  return Rect::Centered(Place(anchor, offset), size * scale);
}

Vector2 UiLayout::FromInputPosition(Vector2 inputPosition) const {
  // The same flip as the one that hands ImGui its pointer.
  return Vector2(inputPosition.x, height - 1 - inputPosition.y);
}

}  // namespace Velbo
