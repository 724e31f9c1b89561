/*
 * Plays a short failure notice that ends by itself. Show restarts the clock and the banner's
 * growth, ManualUpdate advances both, and Draw paints the edge flash and banner from that state
 * without changing it.
 */
#include "game/ui/LevelFailed.h"

#include <algorithm>
#include <cmath>

#include "framework/ui/UiPainter.h"

using Velbo::UiPainter;

namespace {
constexpr ImU32 kFlashRed = IM_COL32(235, 30, 40, 255);
}

void LevelFailed::Show() {
  visible = true;
  time = 0;
  scale = 0;
}

void LevelFailed::ManualUpdate(float deltaTime) {
  if (!visible) return;
  time += deltaTime;
  // Closes a share of the remaining gap that depends on elapsed time, so the growth is the same at
  // any frame rate and does not overshoot 1. At rate 14 the banner is about 75% grown after 0.1 s.
  scale += (1 - scale) * (1 - std::exp(-scaleSpeed * deltaTime));
  if (time >= holdSeconds + fadeSeconds) visible = false;
}

float LevelFailed::Alpha() const {
  if (!visible) return 0;
  // Clamping holds it at 1 until holdSeconds; with the defaults it is 0.5 at 1.3 s.
  return std::clamp(1 - (time - holdSeconds) / fadeSeconds, 0.0f, 1.0f);
}

float LevelFailed::FlashAlpha() const { return visible ? 0.6f * std::exp(-flashDecaySpeed * time) : 0; }

void LevelFailed::Draw(UiPainter& p) const {
  if (!visible) return;
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  float w = p.Layout().Width(), h = p.Layout().Height();
  float flash = FlashAlpha();
  if (flash > 0.004f) {
    // Red that runs in from every edge and leaves the middle clear.
    ImU32 edge = UiPainter::WithAlpha(kFlashRed, flash), clear = UiPainter::WithAlpha(kFlashRed, 0);
    float band = std::min(w, h) * 0.28f;
    // Corner colours go clockwise from the top left.
    list->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(w, band), edge, edge, clear, clear);
    list->AddRectFilledMultiColor(ImVec2(0, h - band), ImVec2(w, h), clear, clear, edge, edge);
    list->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(band, h), edge, clear, clear, edge);
    list->AddRectFilledMultiColor(ImVec2(w - band, 0), ImVec2(w, h), clear, edge, edge, clear);
  }
  float alpha = Alpha();
  if (scale <= 0.01f || alpha <= 0.004f) return;
  Vector2 c = p.Layout().Place(anchor, offset);
  Vector2 half = Vector2(p.Px(150), p.Px(42)) * scale;
  p.Ribbon({c - half, c + half}, UiPainter::WithAlpha(UiPainter::kRed, alpha));
  p.Text(c - Vector2(0, p.Px(3) * scale), 44 * scale, text, UiPainter::kWhite, {0.5f, 0.5f}, alpha);
  p.Text(c + Vector2(0, p.Px(60) * scale), 30 * scale, subText, UiPainter::kWhite, {0.5f, 0.5f}, alpha);
}
