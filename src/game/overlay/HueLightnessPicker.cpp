/*
 * Turns presses on two strips into a hue and a lightness at full saturation. The hit test, the
 * dragging and the drawing all get the strips' rectangles from the same two helpers, worked out on
 * each call. Pointer positions count from the bottom and the layout from the top, so they pass
 * through TopDown before any comparison. ManualUpdate and SetColor write the two values that
 * GetColor and Draw read.
 */
#include "game/overlay/HueLightnessPicker.h"

#include <algorithm>

#include "engine/input/Screen.h"
#include "math/ColorUtility.h"

using Velbo::UiLayout;

namespace {
// Lightness runs over this range, so that no end is plain black or white.
constexpr float kMinLightness = 0.15f, kMaxLightness = 0.85f;

ImU32 ToU32(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, 1)); }
}  // namespace

Color HueLightnessPicker::GetColor() const { return ColorUtility::HslToRgb(hue, 1, lightness); }

// Saturation is dropped and lightness clamped, so GetColor may return another colour than the one
// set: white has lightness 1 and is kept as 0.85.
void HueLightnessPicker::SetColor(Color color) {
  float h, s, l;
  ColorUtility::RgbToHsl(h, s, l, color);
  hue = h;
  lightness = std::clamp(l, kMinLightness, kMaxLightness);
}

UiLayout::Rect HueLightnessPicker::HueRect(const UiLayout& layout) const {
  return layout.PlaceRect({0.5f, 1}, offset, stripSize);
}

UiLayout::Rect HueLightnessPicker::LightnessRect(const UiLayout& layout) const {
  return layout.PlaceRect({0.5f, 1}, offset + Vector2(0, stripGap), stripSize);
}

// On a screen 1000 pixels high, a y of 900 from the bottom becomes 100 from the top.
Vector2 HueLightnessPicker::TopDown(Vector2 p) { return {p.x, (float)Screen::Height() - p.y}; }

bool HueLightnessPicker::Contains(Vector2 screenPosition) const {
  UiLayout layout = UiLayout::FromScreen();
  Vector2 p = TopDown(screenPosition);
  return HueRect(layout).Contains(p) || LightnessRect(layout).Contains(p);
}

void HueLightnessPicker::ManualUpdate(const Velbo::HyperCasual::PointerState& pointerState) {
  UiLayout layout = UiLayout::FromScreen();
  UiLayout::Rect hueRect = HueRect(layout), lightRect = LightnessRect(layout);
  for (const auto& pointer : pointerState.GetPointers()) {
    if (!pointer.Down()) continue;
    // The strip the press began on keeps the pointer, so a drag may leave it sideways.
    Vector2 down = TopDown(pointer.DownScreenPosition()), now = TopDown(pointer.ScreenPosition());
    // Both strips share the same left edge and width, so one fraction serves either. The clamp
    // holds the value at an end when the drag leaves the strip sideways.
    float t = std::clamp((now.x - hueRect.min.x) / hueRect.Size().x, 0.0f, 1.0f);
    // Hue 1 is the same red as hue 0; the cap keeps the value below the wrap, and the knob at the
    // right end.
    if (hueRect.Contains(down)) hue = std::min(t, 0.999f);
    if (lightRect.Contains(down)) lightness = kMinLightness + (kMaxLightness - kMinLightness) * t;
  }
}

void HueLightnessPicker::Draw(Velbo::UiPainter& painter) const {
  const UiLayout& layout = painter.Layout();
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  UiLayout::Rect hueRect = HueRect(layout), lightRect = LightnessRect(layout);
  // One panel spans both strips, from the hue strip's top left to the lightness strip's bottom
  // right, which relies on the lightness strip lying below.
  painter.Panel({hueRect.min - Vector2(painter.Px(14), painter.Px(14)), lightRect.max + Vector2(painter.Px(14), painter.Px(14))});
  // At full saturation RGB changes linearly between multiples of 1/6 of the hue circle. Twelve
  // segments put an edge on each of those, so plain blends follow the true hues.
  constexpr int kSegments = 12;
  for (int i = 0; i < kSegments; ++i) {
    float x0 = hueRect.min.x + hueRect.Size().x * (float)i / kSegments;
    float x1 = hueRect.min.x + hueRect.Size().x * (float)(i + 1) / kSegments;
    ImU32 a = ToU32(ColorUtility::HslToRgb((float)i / kSegments, 1, 0.5f));
    ImU32 b = ToU32(ColorUtility::HslToRgb(std::min((float)(i + 1) / kSegments, 0.999f), 1, 0.5f));
    // The corner colours go clockwise from the top left, so a, b, b, a blends from left to right.
    list->AddRectFilledMultiColor(ImVec2(x0, hueRect.min.y), ImVec2(x1, hueRect.max.y), a, b, b, a);
  }
  // Two halves are needed because a direct blend from dark to light would be greyish in the middle
  // instead of the pure hue. The pure hue sits at the centre since 0.5 is midway between 0.15 and
  // 0.85.
  float mid = lightRect.min.x + lightRect.Size().x * 0.5f;
  ImU32 dark = ToU32(ColorUtility::HslToRgb(hue, 1, kMinLightness));
  ImU32 pure = ToU32(ColorUtility::HslToRgb(hue, 1, 0.5f));
  ImU32 light = ToU32(ColorUtility::HslToRgb(hue, 1, kMaxLightness));
  list->AddRectFilledMultiColor(ImVec2(lightRect.min.x, lightRect.min.y), ImVec2(mid, lightRect.max.y), dark, pure, pure, dark);
  list->AddRectFilledMultiColor(ImVec2(mid, lightRect.min.y), ImVec2(lightRect.max.x, lightRect.max.y), pure, light, light, pure);
  // Knobs: a white ring with an ink outline where each strip is set.
  float knob = painter.Px(16);
  Vector2 hueKnob(hueRect.min.x + hueRect.Size().x * hue, hueRect.Center().y);
  // Inverts the mapping in ManualUpdate: lightness 0.5 gives 0.35 / 0.7 = 0.5, the middle of the
  // strip.
  float lt = (lightness - kMinLightness) / (kMaxLightness - kMinLightness);
  Vector2 lightKnob(lightRect.min.x + lightRect.Size().x * lt, lightRect.Center().y);
  for (Vector2 k : {hueKnob, lightKnob}) {
    list->AddCircleFilled(ImVec2(k.x, k.y), knob, ToU32(GetColor()));
    list->AddCircle(ImVec2(k.x, k.y), knob, Velbo::UiPainter::kWhite, 0, painter.Px(4));
    list->AddCircle(ImVec2(k.x, k.y), knob + painter.Px(2), Velbo::UiPainter::kInk, 0, painter.Px(2));
  }
}
