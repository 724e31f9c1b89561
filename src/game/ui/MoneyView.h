#pragma once
// The player's money in the top corner with a coin: the number counts towards its goal, and every
// change floats up from below it as a "+N" or "-N" label that fades out.
#include <array>
#include <string>

#include "engine/Vector2.h"
#include "framework/ui/UiPainter.h"

class MoneyView {
 public:
  // A floating delta text.
  struct DeltaLabel {
    std::string text;
    float y = 0;  // reference units above the value, up positive
    float alpha = 0;
  };

  // Text heights of the value and of a delta label, in reference units.
  static constexpr float kValueSize = 40;
  static constexpr float kDeltaSize = 32;

  float speed = 4;
  // Far enough below the value that a label has faded out before it rises into the number.
  float deltaStartY = -96;
  float deltaYSpeed = 50;
  float deltaFadeSpeed = 1;
  // The value's right end, in reference units from the anchor point.
  Vector2 anchor{1, 0};
  Vector2 offset{-24, 54};
  // Widest the coin and the value may be, in reference units.
  float maxWidth = 190;
  // Number culture of the texts; the device's unless set.
  std::string cultureName;

  MoneyView();

  void ManualStart();
  void Show(double value);
  void Hide() { visible = false; }
  bool Visible() const { return visible; }
  void SetDelta(double delta);
  void ManualUpdate(float deltaTime);
  void Draw(Velbo::UiPainter& painter) const;

  double GoalValue() const { return goalValue; }
  double CurrentValue() const { return currentValue; }
  // The money the view is heading for, as the driver's stand-in reported it.
  double Shown() const { return goalValue; }
  std::string ValueText() const;
  const std::array<DeltaLabel, 4>& DeltaLabels() const { return deltaValueTexts; }

 private:
  void ClearDeltas();

  std::array<DeltaLabel, 4> deltaValueTexts;
  double goalValue = 0;
  double currentValue = 0;
  int nextDeltaIndex = 0;
  bool visible = false;
};
