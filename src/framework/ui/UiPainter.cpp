/*
 * Paints widgets and icons into an ImGui draw list as filled shapes, arcs and text. Later calls
 * cover earlier ones, so shadows are added before the bodies they belong to and highlights after
 * them. Positions and radii are window pixels with y down, while text sizes are reference units
 * that go through Px. ForFrame gathers the list, layout and font; WithAlpha and Tint then derive
 * the faded and shaded colours that the drawing methods use.
 */
#include "framework/ui/UiPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/render/Gui.h"
#include "math/ColorUtility.h"

namespace Velbo {
namespace {
constexpr float kPi = 3.14159265f;

ImVec2 V(Vector2 v) { return ImVec2(v.x, v.y); }
// With y pointing down, growing angles run clockwise on screen; the arcs below follow the same
// convention.
ImVec2 Polar(Vector2 c, float radius, float radians) {
  return ImVec2(c.x + radius * std::cos(radians), c.y + radius * std::sin(radians));
}
}  // namespace

UiPainter::UiPainter(ImDrawList& list_, const UiLayout& layout_, ImFont* font_, float fontPixels_)
    : list(list_), layout(layout_), font(font_), fontPixels(fontPixels_) {}

// Font and size are taken from the same source, the display font if there is one and ImGui's
// current font otherwise. The background list puts the drawing behind ImGui's windows. Make a
// painter anew in each frame, since the list's contents and the screen size belong to the frame.
UiPainter UiPainter::ForFrame() {
  ImFont* font = Gui::DisplayFont() ? Gui::DisplayFont() : ImGui::GetFont();
  float pixels = Gui::DisplayFont() ? Gui::DisplayFontSize() : ImGui::GetFontSize();
  return UiPainter(*ImGui::GetBackgroundDrawList(), UiLayout::FromScreen(), font, pixels);
}

// Fades what has already been drawn by rewriting the colours of the vertices from index `mark` to
// the end of the buffer. The alpha is multiplied in, so fading the same range twice at 0.5 leaves
// a quarter.
void UiPainter::FadeSince(int mark, float alpha) const {
  if (alpha >= 1) return;
  for (int i = std::max(mark, 0); i < list.VtxBuffer.Size; ++i) list.VtxBuffer[i].col = WithAlpha(list.VtxBuffer[i].col, alpha);
}

// Scales the colour's own alpha and does not replace it: 0.5 on an alpha of 200 gives 100. The
// factor is clamped, so it cannot make a colour more opaque than it was.
ImU32 UiPainter::WithAlpha(ImU32 color, float alpha) {
  float a = (float)((color >> IM_COL32_A_SHIFT) & 0xFF) * std::clamp(alpha, 0.0f, 1.0f);
  return (color & ~IM_COL32_A_MASK) | ((ImU32)std::lround(a) << IM_COL32_A_SHIFT);
}

ImU32 UiPainter::Tint(ImU32 color, const Color& tint) {
  auto channel = [color](int shift, float f) {
    // Clamping to 255 keeps a factor above 1 from spilling into the neighbouring channel's bits.
    return (ImU32)std::lround(std::clamp((float)((color >> shift) & 0xFF) * f, 0.0f, 255.0f)) << shift;
  };
  return channel(IM_COL32_R_SHIFT, tint.r) | channel(IM_COL32_G_SHIFT, tint.g) | channel(IM_COL32_B_SHIFT, tint.b) |
         channel(IM_COL32_A_SHIFT, tint.a);
}

ImU32 UiPainter::Darker(ImU32 color, float factor) { return Tint(color, Color(factor, factor, factor, 1)); }

Vector2 UiPainter::MeasureText(float size, const std::string& text) const {
  // FLT_MAX and 0 switch off the width limit and wrapping, so the result is the full unwrapped
  // size in pixels.
  ImVec2 s = font->CalcTextSizeA(Px(size), FLT_MAX, 0, text.c_str(), text.c_str() + text.size());
  return Vector2(s.x, s.y);
}

// Only ever shrinks, on the basis that text width grows in proportion to its size: 30 units
// measuring 200 pixels become 22.5 for a limit of 150. The test for a positive width avoids
// dividing by zero for empty text when the limit is negative.
float UiPainter::FitSize(float size, const std::string& text, float maxWidth) const {
  float width = MeasureText(size, text).x;
  return width > maxWidth && width > 0 ? size * maxWidth / width : size;
}

void UiPainter::Text(Vector2 position, float size, const std::string& text, ImU32 fill, Vector2 align,
                     float alpha) const {
  if (alpha <= 0 || text.empty()) return;
  float px = Px(size);
  Vector2 box = MeasureText(size, text);
  // `align` is the fraction of the text box that lies before `position`: {0, 0.5} starts the text
  // there and centres it vertically. Rounding puts the text on whole pixels.
  Vector2 topLeft(std::round(position.x - box.x * align.x), std::round(position.y - box.y * align.y));
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  float outline = std::max(1.0f, px * 0.075f);
  list.AddText(font, px, V(topLeft + Vector2(0, px * 0.09f)), WithAlpha(kInk, 0.45f * alpha), begin, end);
  // A ring of copies makes an even outline on any glyph, which ImGui's fonts do not have.
  for (int i = 0; i < 12; ++i) {
    // Twelve copies, 30 degrees apart, go all the way round; the fill must come after them or they
    // would cover it.
    float a = (float)i * kPi / 6;
    list.AddText(font, px, ImVec2(topLeft.x + outline * std::cos(a), topLeft.y + outline * std::sin(a)),
                 WithAlpha(kInk, alpha), begin, end);
  }
  list.AddText(font, px, V(topLeft), WithAlpha(fill, alpha), begin, end);
}

float UiPainter::ButtonEdge(float height) { return std::max(2.0f, height * 0.09f); }

// Gives the middle of the face that Button paints, so that labels move with it. For a height of
// 100 the edge is 9: the raised face spans 0 to 91 with its centre at 45.5, and the pressed one
// spans 9 to 100 with its centre at 54.5.
Vector2 UiPainter::ButtonFaceCenter(const Rect& rect, bool pressed) {
  float edge = ButtonEdge(rect.Size().y);
  return rect.Center() + Vector2(0, pressed ? edge * 0.5f : -edge * 0.5f);
}

void UiPainter::Button(const Rect& rect, ImU32 face, bool pressed, float alpha) const {
  float h = rect.Size().y;
  // Half the width caps the rounding, for buttons narrower than they are high.
  float rounding = std::min(h * 0.32f, rect.Size().x * 0.5f);
  float edge = ButtonEdge(h);
  // The face sits on its edge inside the rectangle, and sinks onto it when pressed.
  Vector2 sink(0, pressed ? edge : 0);
  // The face is one edge shorter than the rectangle in both states; pressing only shifts it down,
  // which hides the darker edge drawn below.
  Rect top{rect.min + sink, rect.max - Vector2(0, edge) + sink};
  list.AddRectFilled(V(rect.min + Vector2(0, edge * 1.6f)), V(rect.max + Vector2(0, edge * 1.6f)),
                     WithAlpha(kInk, 0.25f * alpha), rounding);
  list.AddRectFilled(V(rect.min + Vector2(0, edge)), V(rect.max), WithAlpha(Darker(face, 0.62f), alpha), rounding);
  list.AddRectFilled(V(top.min), V(top.max), WithAlpha(face, alpha), rounding);
  // Gloss over the upper half of the face.
  float inset = std::max(2.0f, h * 0.08f);
  list.AddRectFilled(V(top.min + Vector2(inset, inset * 0.6f)), V(Vector2(top.max.x - inset, top.Center().y)),
                     WithAlpha(kWhite, 0.22f * alpha), rounding * 0.7f);
  list.AddRect(V(rect.min + sink), V(rect.max), WithAlpha(Darker(face, 0.45f), alpha), rounding, 0,
               std::max(1.5f, h * 0.035f));
}

void UiPainter::RoundButton(Vector2 center, float radius, ImU32 face, bool pressed, float alpha) const {
  float edge = std::max(2.0f, radius * 0.14f);
  // The raised face is lifted by half the edge and the pressed one returns to the centre, so the
  // dark disc shows less beneath it.
  Vector2 faceCenter = center + Vector2(0, pressed ? 0 : -edge * 0.5f);
  list.AddCircleFilled(V(center + Vector2(0, edge * 1.4f)), radius, WithAlpha(kInk, 0.25f * alpha), 48);
  list.AddCircleFilled(V(center + Vector2(0, edge * 0.5f)), radius, WithAlpha(Darker(face, 0.62f), alpha), 48);
  list.AddCircleFilled(V(faceCenter), radius - edge * 0.5f, WithAlpha(face, alpha), 48);
  list.AddCircleFilled(V(faceCenter + Vector2(0, -radius * 0.32f)), radius * 0.55f, WithAlpha(kWhite, 0.16f * alpha),
                       32);
  list.AddCircle(V(center + Vector2(0, pressed ? edge * 0.5f : 0)), radius, WithAlpha(Darker(face, 0.45f), alpha), 48,
                 std::max(1.5f, radius * 0.06f));
}

// Paints a round button from the widget's rectangle and returns the point where its icon belongs.
// The radius comes from the width alone, so the rectangle should be square.
Vector2 UiPainter::RoundButton(const UiButton& button, ImU32 face) const {
  Vector2 c = button.rect.Center();
  float r = button.rect.Size().x * 0.5f;
  bool pressed = button.Pressed();
  RoundButton(c, r, face, pressed);
  // 0.07 is half of the 0.14 edge used above, so the icon sits at the centre of the raised face;
  // change the two together.
  return c + Vector2(0, pressed ? 0 : -r * 0.07f);
}

void UiPainter::Panel(const Rect& rect) const {
  float rounding = Px(22);
  list.AddRectFilled(V(rect.min + Vector2(0, Px(5))), V(rect.max + Vector2(0, Px(5))), WithAlpha(kInk, 0.25f),
                     rounding);
  list.AddRectFilled(V(rect.min), V(rect.max), IM_COL32(40, 34, 72, 200), rounding);
  list.AddRect(V(rect.min), V(rect.max), IM_COL32(255, 255, 255, 60), rounding, 0, Px(2));
}

void UiPainter::Coin(Vector2 center, float radius, const Color& tint) const {
  ImU32 rim = Tint(IM_COL32(214, 140, 20, 255), tint);
  ImU32 face = Tint(kGold, tint);
  ImU32 emboss = Tint(IM_COL32(226, 160, 30, 255), tint);
  // The shadow takes no tint, so a greyed or pressed coin keeps the same shadow.
  list.AddCircleFilled(V(center + Vector2(0, radius * 0.12f)), radius, WithAlpha(kInk, 0.35f), 32);
  list.AddCircleFilled(V(center), radius, rim, 32);
  list.AddCircleFilled(V(center), radius * 0.82f, face, 32);
  list.AddCircle(V(center), radius * 0.58f, emboss, 32, radius * 0.12f);
  list.AddRectFilled(V(center + Vector2(-radius * 0.09f, -radius * 0.32f)), V(center + Vector2(radius * 0.09f, radius * 0.32f)),
                     emboss, radius * 0.05f);
  // From 198 to 261 degrees, which is the upper left of the coin.
  list.PathArcTo(V(center), radius * 0.7f, kPi * 1.1f, kPi * 1.45f, 8);
  list.PathStroke(Tint(WithAlpha(kWhite, 0.8f), tint), 0, radius * 0.12f);
}

void UiPainter::Gear(Vector2 center, float radius, ImU32 color) const {
  constexpr int kTeeth = 8;
  for (int i = 0; i < kTeeth; ++i) {
    float a = (float)i * 2 * kPi / kTeeth;
    float half = kPi / kTeeth * 0.5f;
    // Each tooth narrows outwards, from about 14 degrees either side of its axis at the root to 9
    // at the tip.
    list.AddQuadFilled(Polar(center, radius * 0.7f, a - half * 1.25f), Polar(center, radius, a - half * 0.8f),
                       Polar(center, radius, a + half * 0.8f), Polar(center, radius * 0.7f, a + half * 1.25f), color);
  }
  list.PathArcTo(V(center), radius * 0.55f, 0, 2 * kPi, 32);
  // The stroke covers 0.37 to 0.73 of the radius, so it overlaps the tooth roots at 0.7 and leaves
  // the middle open.
  list.PathStroke(color, ImDrawFlags_Closed, radius * 0.36f);
}

void UiPainter::Bars(Vector2 center, float radius, ImU32 color) const {
  for (int i = -1; i <= 1; ++i) {
    float y = center.y + (float)i * radius * 0.62f;
    list.AddLine(ImVec2(center.x - radius * 0.8f, y), ImVec2(center.x + radius * 0.8f, y), color, radius * 0.32f);
  }
}

void UiPainter::Gauge(Vector2 center, float radius, float fill) const {
  // The arc runs clockwise from 150 degrees through the top to 390, leaving a gap of 120 degrees
  // at the bottom.
  constexpr float kStart = kPi * 5 / 6, kSweep = kPi * 4 / 3;
  float thickness = radius * 0.2f;
  list.PathArcTo(V(center), radius, kStart, kStart + kSweep, 48);
  // The ink is wider than the track by 5 units, so 2.5 show on either side; PathStroke also clears
  // the path, which is why the arc is built again for the track.
  list.PathStroke(kInk, 0, thickness + Px(5));
  list.PathArcTo(V(center), radius, kStart, kStart + kSweep, 48);
  list.PathStroke(IM_COL32(255, 255, 255, 70), 0, thickness);
  // Short arcs, each in its own colour, make the gradient.
  constexpr int kSegments = 32;
  // Rounding up keeps a partly filled segment, whose end is then cut at `fill`: 0.51 lights 17
  // segments, the last running from 0.5 to 0.51.
  int lit = (int)std::ceil(std::clamp(fill, 0.0f, 1.0f) * kSegments);
  for (int i = 0; i < lit; ++i) {
    float t0 = (float)i / kSegments, t1 = std::min(fill, (float)(i + 1) / kSegments);
    float t = (t0 + t1) * 0.5f;
    // Red rises from 90 to 255 over the first half, then green falls from 220 to 70 over the
    // second, so the colour goes from green through yellow to red.
    ImU32 color = t < 0.5f ? IM_COL32(90 + (int)(330 * t), 220, 80, 255) : IM_COL32(255, 220 - (int)(300 * (t - 0.5f)), 70, 255);
    // The extra 0.01 radians overlap the next arc and hide the seam between them.
    list.PathArcTo(V(center), radius, kStart + kSweep * t0, kStart + kSweep * t1 + 0.01f, 4);
    list.PathStroke(color, 0, thickness);
  }
}

void UiPainter::RetryArrow(Vector2 center, float radius, ImU32 color) const {
  float thickness = radius * 0.26f;
  // The arc spans 306 degrees and leaves a gap of 54 for the head.
  float start = -kPi * 0.35f, end = kPi * 1.35f;
  list.PathArcTo(V(center), radius * 0.78f, start, end, 32);
  list.PathStroke(color, 0, thickness);
  // The head points along the arc at its start, so the arrow turns clockwise on screen.
  Vector2 tip(center.x + radius * 0.78f * std::cos(start), center.y + radius * 0.78f * std::sin(start));
  Vector2 tangent(-std::sin(start), std::cos(start));
  Vector2 normal(std::cos(start), std::sin(start));
  float head = radius * 0.42f;
  list.AddTriangleFilled(V(tip - tangent * head * 0.9f), V(tip + normal * head), V(tip - normal * head), color);
}

void UiPainter::Phone(Vector2 center, float radius, ImU32 color, bool vibrating) const {
  Vector2 half(radius * 0.36f, radius * 0.62f);
  list.AddRectFilled(V(center - half), V(center + half), color, radius * 0.12f);
  list.AddRectFilled(V(center - half + Vector2(radius * 0.08f, radius * 0.14f)),
                     V(center + half - Vector2(radius * 0.08f, radius * 0.2f)), WithAlpha(kInk, 0.55f), radius * 0.04f);
  if (vibrating) {
    for (int side : {-1, 1}) {
      for (int wave = 0; wave < 2; ++wave) {
        float r = radius * (0.62f + 0.24f * (float)wave);
        // The waves are centred on the left (pi) or right (0) of the phone and reach 0.45 radians
        // up and down.
        float mid = side < 0 ? kPi : 0;
        list.PathArcTo(V(center), r, mid - 0.45f, mid + 0.45f, 10);
        list.PathStroke(color, 0, radius * 0.1f);
      }
    }
  } else {
    // The wider ink line goes first and becomes the outline of the red stroke.
    list.AddLine(V(center + Vector2(-radius * 0.7f, -radius * 0.7f)), V(center + Vector2(radius * 0.7f, radius * 0.7f)),
                 kInk, radius * 0.26f);
    list.AddLine(V(center + Vector2(-radius * 0.7f, -radius * 0.7f)), V(center + Vector2(radius * 0.7f, radius * 0.7f)),
                 kRed, radius * 0.14f);
  }
}

void UiPainter::Video(Vector2 center, float radius, ImU32 color) const {
  Vector2 body(radius * 0.62f, radius * 0.45f);
  // Shifted left to balance the lens: the icon then reaches 0.8 of the radius to the left and 0.94
  // to the right. BuyButton::Draw spaces its text by these figures, so they have to change
  // together.
  Vector2 c = center - Vector2(radius * 0.18f, 0);
  list.AddRectFilled(V(c - body), V(c + body), color, radius * 0.15f);
  list.AddTriangleFilled(V(c + Vector2(body.x * 0.85f, 0)), V(c + Vector2(body.x + radius * 0.5f, -body.y)),
                         V(c + Vector2(body.x + radius * 0.5f, body.y)), color);
  list.AddTriangleFilled(V(c + Vector2(-body.x * 0.3f, -body.y * 0.5f)), V(c + Vector2(body.x * 0.45f, 0)),
                         V(c + Vector2(-body.x * 0.3f, body.y * 0.5f)), WithAlpha(kInk, 0.7f));
}

void UiPainter::Spinner(Vector2 center, float radius, float angleDegrees, ImU32 color) const {
  float a = angleDegrees * kPi / 180;
  // Three quarters of a circle, so the gap makes the turning visible; a growing angle turns it
  // clockwise.
  list.PathArcTo(V(center), radius, a, a + kPi * 1.5f, 24);
  list.PathStroke(color, 0, radius * 0.28f);
}

// `direction` is expected to be 1 (points right) or -1 (points left), as it multiplies every
// horizontal offset and so mirrors the shape. With a bar the chevron moves back by 0.2 of the
// radius to make room for the bar at its tip.
void UiPainter::Chevron(Vector2 center, float radius, int direction, ImU32 color, bool bar) const {
  float d = (float)direction;
  Vector2 shift(bar ? -d * radius * 0.2f : 0, 0);
  ImVec2 points[3] = {V(center + shift + Vector2(-d * radius * 0.35f, -radius * 0.6f)),
                      V(center + shift + Vector2(d * radius * 0.3f, 0)),
                      V(center + shift + Vector2(-d * radius * 0.35f, radius * 0.6f))};
  list.AddPolyline(points, 3, color, 0, radius * 0.3f);
  if (bar)
    list.AddLine(V(center + Vector2(d * radius * 0.55f, -radius * 0.62f)), V(center + Vector2(d * radius * 0.55f, radius * 0.62f)),
                 color, radius * 0.26f);
}

void UiPainter::Badge(Vector2 center, float radius) const {
  list.AddCircleFilled(V(center + Vector2(0, radius * 0.15f)), radius * 1.1f, WithAlpha(kInk, 0.35f), 24);
  // The white disc is wider than the red one by 0.2 of the radius and stays visible as a rim.
  list.AddCircleFilled(V(center), radius * 1.1f, kWhite, 24);
  list.AddCircleFilled(V(center), radius * 0.9f, kRed, 24);
  list.AddRectFilled(V(center + Vector2(-radius * 0.13f, -radius * 0.55f)), V(center + Vector2(radius * 0.13f, radius * 0.15f)),
                     kWhite, radius * 0.1f);
  list.AddCircleFilled(V(center + Vector2(0, radius * 0.42f)), radius * 0.14f, kWhite, 12);
}

void UiPainter::PaintDots(Vector2 center, float radius) const {
  for (int i = 0; i < 6; ++i) {
    float a = 2 * kPi * (float)i / 6;
    // Six hues a sixth of the colour circle apart, at equal saturation and lightness.
    Color c = ColorUtility::HslToRgb((float)i / 6, 0.9f, 0.55f);
    list.AddCircleFilled(V(center + Vector2(std::cos(a), std::sin(a)) * radius), radius * 0.42f,
                         ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, 1)));
  }
}

void UiPainter::PaintTag(Vector2 center, float radius) const {
  list.AddCircleFilled(V(center + Vector2(0, radius * 0.15f)), radius * 1.1f, WithAlpha(kInk, 0.35f), 24);
  list.AddCircleFilled(V(center), radius * 1.1f, kWhite, 24);
  // The dots reach 0.55 * 1.42, about 0.78 of the radius, and so stay inside the white disc of
  // 1.1.
  PaintDots(center, radius * 0.55f);
}

void UiPainter::Burst(Vector2 center, float radius, float angleDegrees, ImU32 color) const {
  constexpr int kRays = 14;
  float a0 = angleDegrees * kPi / 180;
  for (int i = 0; i < kRays; ++i) {
    // Rays are about 0.45 radians apart and 0.18 wide, so gaps remain between them; the disc added
    // last covers the point where they meet.
    float a = a0 + (float)i * 2 * kPi / kRays;
    list.AddTriangleFilled(V(center), Polar(center, radius, a - 0.09f), Polar(center, radius, a + 0.09f), color);
  }
  list.AddCircleFilled(V(center), radius * 0.45f, WithAlpha(color, 0.8f), 48);
}

void UiPainter::Ring(Vector2 center, float radius) const {
  // `radius` is the middle of the white band; the outer ink reaches 0.9 of `width` beyond it, so
  // the ring is larger than the radius given.
  float width = std::max(2.0f, radius * 0.28f);
  list.AddCircle(V(center), radius + width * 0.6f, kInk, 40, width * 0.6f);
  list.AddCircle(V(center), radius, kWhite, 40, width);
  list.AddCircle(V(center), radius - width * 0.6f, kInk, 40, width * 0.6f);
}

void UiPainter::Ribbon(const Rect& rect, ImU32 color) const {
  Vector2 size = rect.Size();
  float tail = size.y * 0.75f;
  float drop = size.y * 0.28f;
  ImU32 back = Darker(color, 0.7f);
  // Both tails are drawn before the band, which then covers their inner ends. `side` mirrors the
  // horizontal offsets.
  for (int side : {-1, 1}) {
    float edge = side < 0 ? rect.min.x : rect.max.x;
    float outer = edge + (float)side * tail;
    float inner = edge - (float)side * size.y * 0.1f;
    float top = rect.min.y + drop, bottom = top + size.y * 0.8f;
    // A notched tail is not convex, so it is built from an upper and a lower quad that meet at the
    // notch. It starts 0.28 of the height below the band's top and ends 0.08 below its bottom.
    list.AddQuadFilled(ImVec2(inner, top), ImVec2(outer, top), ImVec2(outer - (float)side * tail * 0.35f, (top + bottom) / 2),
                       ImVec2(inner, (top + bottom) / 2), back);
    list.AddQuadFilled(ImVec2(inner, (top + bottom) / 2), ImVec2(outer - (float)side * tail * 0.35f, (top + bottom) / 2),
                       ImVec2(outer, bottom), ImVec2(inner, bottom), back);
    // The fold where the tail goes behind the band.
    list.AddTriangleFilled(ImVec2(edge, rect.max.y), ImVec2(edge, bottom), ImVec2(inner, rect.max.y), Darker(color, 0.45f));
  }
  list.AddRectFilled(V(rect.min + Vector2(0, size.y * 0.1f)), V(rect.max + Vector2(0, size.y * 0.1f)),
                     WithAlpha(kInk, 0.3f), size.y * 0.18f);
  list.AddRectFilled(V(rect.min), V(rect.max), color, size.y * 0.18f);
  list.AddRectFilled(V(rect.min + Vector2(size.y * 0.2f, size.y * 0.1f)), V(Vector2(rect.max.x - size.y * 0.2f, rect.Center().y)),
                     WithAlpha(kWhite, 0.2f), size.y * 0.12f);
}

}  // namespace Velbo
