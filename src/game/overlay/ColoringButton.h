#pragma once
// The round paint button under an owned man whose colouring is bought: a click starts or
// confirms colouring him.
#include "framework/ui/ButtonWidget.h"
#include "framework/ui/UiPainter.h"

class ColoringButton : public Velbo::ButtonWidget {
 public:
  // Centre, reference units from the top-left corner (set each frame from the man's place).
  Vector2 offset;
  float diameter = 72;
  int id = 0;

  ColoringButton() : ButtonWidget("ColoringButton") { button->shown = true; }

  bool Clicked() const { return clicked; }
  void ResetClicked() { clicked = false; }
  void Draw(Velbo::UiPainter& painter, bool active);

 private:
  void OnButtonClick(Velbo::UiButton&) override { clicked = true; }
  bool clicked = false;
};
