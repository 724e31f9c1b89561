#pragma once
// The player's speed at the bottom of the play screen: a number in km/h, or in mph where the
// device's culture uses miles, inside an arc gauge that fills with the speed.
#include <string>
#include <vector>

#include "engine/Vector2.h"
#include "framework/ui/UiPainter.h"
#include "game/ui/SpeedMeterDigit.h"

class SpeedMeter {
 public:
  // Display units per metre per second and the unit's text for a culture name.
  struct Unit {
    float perMeterPerSecond;
    const char* text;
  };
  static Unit UnitOf(const std::string& cultureName);

  float smoothing = 1;
  // Gauge fill per metre per second: full at 12 m/s.
  float gaugeScale = 1.0f / 12;
  // Centre of the gauge and its radius, in reference units.
  Vector2 anchor{0.5f, 1};
  Vector2 offset{0, -108};
  float radius = 86;
  // Display units per metre per second, set by ManualStart.
  float unit = 3.6f;

  explicit SpeedMeter(int digitCount = 3);

  // Takes the unit from the device's culture, or from `cultureName`.
  void ManualStart();
  void ManualStart(const std::string& cultureName);
  void ResetSmoothing(float meterPerSecond) { smoothed = meterPerSecond; }
  void ManualFixedUpdate(float deltaTime, float meterPerSecond);
  void ManualUpdate(float deltaTime, bool retryVisible);
  // The whole widget, as its scene object's active flag.
  void SetActive(bool value) { active = value; }
  bool Active() const { return active; }

  int Value() const { return value; }
  float Smoothed() const { return smoothed; }
  const std::string& UnitText() const { return unitText; }
  bool UnitTextShown() const { return unitTextShown; }
  // Fill of the gauge (0 to 1 is drawn).
  float GaugeFill() const { return gaugeScale * smoothed; }
  // Place 0 is the most significant.
  const std::vector<SpeedMeterDigit>& Digits() const { return digits; }

  void Draw(Velbo::UiPainter& painter) const;

 private:
  std::vector<SpeedMeterDigit> digits;
  std::string unitText = "km/h";
  float smoothed = 0;
  int value = 0;
  bool unitTextShown = true;
  bool active = true;
};
