#pragma once
// The banner shown when a level is cleared: it pops up to full size while a flash behind it
// grows past it and fades. With `autoUpdate` it animates itself from the engine's frame callback
// (add it as a root of the application); otherwise its owner calls ManualUpdate.
#include <string>

#include "engine/Application.h"
#include "engine/Color.h"
#include "engine/Vector2.h"
#include "framework/ui/UiPainter.h"

namespace Velbo::HyperCasual {

class LevelComplete : public Application::Root {
 public:
  // One of the banner's two pictures.
  struct Image {
    bool enabled = false;
    float scale = 1;
    Color color = Color::white();
  };

  bool autoUpdate = true;
  bool animationEnabled = true;
  float mainScaleSpeed = 16;
  float backScaleSpeed = 12;
  float backMaxScale = 1.2f;
  float backAlphaDecaySpeed = 4;
  // Placement of the banner's centre, in reference units from the anchor point.
  Vector2 anchor{0.5f, 0.36f};
  Vector2 offset;
  std::string text = "LEVEL COMPLETE!";

  LevelComplete() { Hide(); }

  void Start() override { Hide(); }
  void Update() override;

  void Show();
  void Hide();
  void ManualUpdate(float deltaTime);
  void SetEnableAnimation(bool enabled) { animationEnabled = enabled; }
  bool Visible() const { return main.enabled; }
  const Image& MainImage() const { return main; }
  const Image& BackImage() const { return back; }

  void Draw(UiPainter& painter) const;

 private:
  Image main;
  Image back;
};

}  // namespace Velbo::HyperCasual
