/*
 * Animates and draws the banner from two image states, `main` for the ribbon and `back` for the
 * flash. Show resets both, ManualUpdate moves them on, and Draw only reads them.
 */
#include "framework/ui/LevelComplete.h"

#include <cmath>

#include "engine/Time.h"

namespace Velbo::HyperCasual {

void LevelComplete::Update() {
  if (autoUpdate) ManualUpdate(Time::DeltaTime());
}

void LevelComplete::Show() {
  main.enabled = true;
  main.color = back.color = Color::white();
  if (animationEnabled) {
    main.scale = back.scale = 0;
    back.enabled = true;
  } else {
    back.enabled = false;
    main.scale = 1;
  }
}

void LevelComplete::Hide() { main.enabled = back.enabled = false; }

void LevelComplete::ManualUpdate(float deltaTime) {
  if (!main.enabled || !animationEnabled) return;
  auto approach = [deltaTime](float s, float goal, float speed) {
    // The exponential step gives the same result however the time is split into frames, and does
    // not overshoot. At speed 16, a frame of 1/60 s covers about 23% of the remaining way.
    return s + (goal - s) * (1 - std::exp(-speed * deltaTime));
  };
  main.scale = approach(main.scale, 1, mainScaleSpeed);
  back.scale = approach(back.scale, backMaxScale, backScaleSpeed);
  back.color.a *= std::exp(-backAlphaDecaySpeed * deltaTime);
}

void LevelComplete::Draw(UiPainter& p) const {
  if (!main.enabled) return;
  Vector2 c = p.Layout().Place(anchor, offset);
  // Below about 1/255 the flash would be invisible.
  if (back.enabled && back.color.a > 0.004f)
    p.Burst(c, p.Px(300) * back.scale, 0, UiPainter::WithAlpha(IM_COL32(255, 240, 150, 255), back.color.a * 0.85f));
  if (main.scale <= 0.01f) return;
  float s = main.scale;
  Vector2 half = Vector2(p.Px(190), p.Px(42)) * s;
  p.Ribbon({c - half, c + half}, UiPainter::kOrange);
  p.Text(c - Vector2(0, p.Px(3) * s), 40 * s, text, UiPainter::kWhite, {0.5f, 0.5f}, main.color.a);
}

}  // namespace Velbo::HyperCasual
