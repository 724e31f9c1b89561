#include "game/overlay/ColoringButton.h"

#include <cmath>

#include "math/ColorUtility.h"

void ColoringButton::Draw(Velbo::UiPainter& painter, bool active) {
  button->rect = painter.Layout().PlaceRect({0, 0}, offset, Vector2(diameter, diameter));
  Vector2 icon = painter.RoundButton(*button, active ? Velbo::UiPainter::kGreen : Velbo::UiPainter::kOrange);
  // A ring of paint dots.
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  float r = button->rect.Size().x * 0.22f;
  for (int i = 0; i < 6; ++i) {
    float a = 6.2831855f * (float)i / 6;
    Color c = ColorUtility::HslToRgb((float)i / 6, 0.9f, 0.55f);
    list->AddCircleFilled(ImVec2(icon.x + r * std::cos(a), icon.y + r * std::sin(a)), r * 0.42f,
                          ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, 1)));
  }
}
