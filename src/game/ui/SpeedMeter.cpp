#include "game/ui/SpeedMeter.h"

#include <algorithm>
#include <cmath>

#include "framework/ui/CultureInfo.h"

using Velbo::UiPainter;

SpeedMeter::Unit SpeedMeter::UnitOf(const std::string& cultureName) {
  if (cultureName == "en-US" || cultureName == "en-LR" || cultureName == "my-MM") return {2.2369363f, "mph"};
  return {3.6f, "km/h"};
}

SpeedMeter::SpeedMeter(int digitCount) : digits((size_t)std::max(1, digitCount)) {}

void SpeedMeter::ManualStart() { ManualStart(Velbo::CultureInfo::CurrentUICultureName()); }

void SpeedMeter::ManualStart(const std::string& cultureName) {
  for (SpeedMeterDigit& d : digits) d.shown = true;
  Unit u = UnitOf(cultureName);
  unit = u.perMeterPerSecond;
  unitText = u.text;
}

void SpeedMeter::ManualFixedUpdate(float deltaTime, float meterPerSecond) {
  smoothed += (meterPerSecond - smoothed) * std::clamp(smoothing * deltaTime, 0.0f, 1.0f);
  // One speed that is not a number (a physics blow-up) must not stick in the smoothing for good.
  if (!std::isfinite(smoothed)) smoothed = std::isfinite(meterPerSecond) ? meterPerSecond : 0;
  // nearbyint rounds halves to even in the default rounding mode.
  float rounded = std::nearbyint(unit * smoothed);
  value = (int)std::clamp(rounded, -1e9f, 1e9f);
  // A speed beyond the places shows the largest number they can hold instead of a digit above 9.
  int largest = 1;
  for (size_t i = 0; i < digits.size(); ++i) largest *= 10;
  int rest = std::clamp(value, 0, largest - 1);
  for (size_t j = digits.size(); j-- > 0;) {
    digits[j].value = rest % 10;
    rest /= 10;
  }
}

void SpeedMeter::ManualUpdate(float, bool retryVisible) {
  int places = 1;
  for (int v = std::abs(value); v >= 10; v /= 10) ++places;
  int n = (int)digits.size();
  for (int j = 0; j < n; ++j) digits[j].shown = !retryVisible && (digits[j].value != 0 || n - 1 - j < places);
  unitTextShown = !retryVisible;
}

void SpeedMeter::Draw(UiPainter& p) const {
  if (!active) return;
  Vector2 c = p.Layout().Place(anchor, offset);
  p.Gauge(c, p.Px(radius), std::clamp(GaugeFill(), 0.0f, 1.0f));
  std::string text;
  for (const SpeedMeterDigit& d : digits)
    if (d.shown) text += (char)('0' + d.value);
  p.Text(c + Vector2(0, p.Px(4)), 58, text, UiPainter::kWhite);
  if (unitTextShown) p.Text(c + Vector2(0, p.Px(44)), 22, unitText, UiPainter::kWhite);
}
