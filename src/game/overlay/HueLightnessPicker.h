#pragma once
// The shop's colour picker: a strip of hues and a strip from dark through the hue to light,
// touched or dragged to choose a man's colour.
#include "engine/Color.h"
#include "framework/input/PointerState.h"
#include "framework/ui/UiLayout.h"
#include "framework/ui/UiPainter.h"

class HueLightnessPicker {
 public:
  // Centre of the hue strip, reference units from the bottom centre; the lightness strip is below.
  Vector2 offset{0, -190};
  Vector2 stripSize{420, 40};
  float stripGap = 58;

  Color GetColor() const;
  void SetColor(Color color);
  float Hue() const { return hue; }
  float Lightness() const { return lightness; }
  // True when the screen point (pixels, bottom-up) lies on one of the strips.
  bool Contains(Vector2 screenPosition) const;
  // Follows every pointer held on a strip.
  void ManualUpdate(const Velbo::HyperCasual::PointerState& pointerState);
  void Draw(Velbo::UiPainter& painter) const;

 private:
  Velbo::UiLayout::Rect HueRect(const Velbo::UiLayout& layout) const;
  Velbo::UiLayout::Rect LightnessRect(const Velbo::UiLayout& layout) const;
  static Vector2 TopDown(Vector2 screenPosition);

  float hue = 1.0f / 6;
  float lightness = 0.5f;
};
