#pragma once
// Draws the play screen's widgets into an ImGui draw list in the look they share: outlined text
// with a drop shadow over the 3D scene, rounded buttons with a raised edge, and the icons (coin,
// gear, retry arrow, phone, video, spinner, chevrons, badge) made of draw-list primitives. Sizes
// are reference units of the layout.
#include <imgui.h>

#include <string>

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "framework/ui/UiButton.h"
#include "framework/ui/UiLayout.h"

namespace Velbo {

class UiPainter {
 public:
  using Rect = UiLayout::Rect;

  // The shared palette.
  static constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
  static constexpr ImU32 kInk = IM_COL32(38, 30, 64, 255);  // outlines and shadows
  static constexpr ImU32 kGreen = IM_COL32(76, 205, 90, 255);
  static constexpr ImU32 kOrange = IM_COL32(255, 150, 40, 255);
  static constexpr ImU32 kBlue = IM_COL32(64, 160, 245, 255);
  static constexpr ImU32 kRed = IM_COL32(250, 60, 60, 255);
  static constexpr ImU32 kGold = IM_COL32(255, 204, 60, 255);
  static constexpr ImU32 kGrey = IM_COL32(150, 150, 160, 255);

  UiPainter(ImDrawList& list, const UiLayout& layout, ImFont* font, float fontPixels);
  // The current ImGui frame's background list (under ImGui's own windows) with Gui's display font
  // and the screen's layout. Call between Gui::NewFrame and Gui::Render.
  static UiPainter ForFrame();

  const UiLayout& Layout() const { return layout; }
  // Reference units in pixels.
  float Px(float units) const { return units * layout.Scale(); }

  // The text's size in pixels at `size` reference units.
  Vector2 MeasureText(float size, const std::string& text) const;
  // `size`, or less where the text would be wider than `maxWidth` pixels at it.
  float FitSize(float size, const std::string& text, float maxWidth) const;
  // White (or `fill`) text outlined in ink with a drop shadow; `align` (0..1 on each axis) is the
  // point of the text's box that lands on `position` (pixels).
  void Text(Vector2 position, float size, const std::string& text, ImU32 fill = kWhite, Vector2 align = {0.5f, 0.5f},
            float alpha = 1) const;
  // A rounded button face with a darker raised edge below it; pressed, the face sinks onto it.
  void Button(const Rect& rect, ImU32 face, bool pressed, float alpha = 1) const;
  // Where a button's label goes: the middle of its face.
  static Vector2 ButtonFaceCenter(const Rect& rect, bool pressed);
  // The same as a circle of `radius` pixels.
  void RoundButton(Vector2 center, float radius, ImU32 face, bool pressed, float alpha = 1) const;
  // A round button filling a widget button's rectangle, pressed while it is held; returns where
  // its icon goes.
  Vector2 RoundButton(const UiButton& button, ImU32 face) const;
  // A translucent rounded card behind a group of controls.
  void Panel(const Rect& rect) const;

  void Coin(Vector2 center, float radius, const Color& tint = Color::white()) const;
  void Gear(Vector2 center, float radius, ImU32 color) const;
  // Three rounded bars, a menu.
  void Bars(Vector2 center, float radius, ImU32 color) const;
  // An arc open at the bottom, filled clockwise from the lower left by `fill` (0..1), green
  // towards red.
  void Gauge(Vector2 center, float radius, float fill) const;
  void RetryArrow(Vector2 center, float radius, ImU32 color) const;
  void Phone(Vector2 center, float radius, ImU32 color, bool vibrating) const;
  void Video(Vector2 center, float radius, ImU32 color) const;
  void Spinner(Vector2 center, float radius, float angleDegrees, ImU32 color) const;
  // A chevron pointing left (direction -1) or right (+1); `bar` adds an end bar ("newest").
  void Chevron(Vector2 center, float radius, int direction, ImU32 color, bool bar = false) const;
  // A red dot with an exclamation mark.
  void Badge(Vector2 center, float radius) const;
  // A ring of six paint dots of the colour wheel, `radius` from the centre: colouring.
  void PaintDots(Vector2 center, float radius) const;
  // The paint dots on a small white disc, a tag like the badge.
  void PaintTag(Vector2 center, float radius) const;
  // Rays turning about `center`, for a flash behind a banner.
  void Burst(Vector2 center, float radius, float angleDegrees, ImU32 color) const;
  // A white ring outlined in ink: marks a point of the 3D scene.
  void Ring(Vector2 center, float radius) const;
  // A ribbon banner across `rect` with folded ends.
  void Ribbon(const Rect& rect, ImU32 color) const;

  // A mark of what has been drawn so far, and the fading of everything drawn after one.
  int Mark() const { return list.VtxBuffer.Size; }
  void FadeSince(int mark, float alpha) const;

  // `color` with its alpha multiplied by `alpha`; `Tint` multiplies the channels.
  static ImU32 WithAlpha(ImU32 color, float alpha);
  static ImU32 Tint(ImU32 color, const Color& tint);
  static ImU32 Darker(ImU32 color, float factor = 0.72f);

 private:
  static float ButtonEdge(float height);

  ImDrawList& list;
  UiLayout layout;
  ImFont* font;
  float fontPixels;
};

}  // namespace Velbo
