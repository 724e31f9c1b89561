#pragma once
// A gallery of the play screen's widgets over the renderer's test scene, for checking them by eye
// at any window size: money with floating deltas, the level number, the settings button with its
// badge, the speed meter, the level-complete banner (from 5 s on, every 4 s, a death's failed
// banner in its place), and a panel with the level selection, buy buttons in each state and the
// vibration switch on and off. A finger is held on the still man
// from the start, so the emergency retry appears after about four seconds. Taps on the scene
// behind the widgets add money; taps on a widget do not.
#include <memory>

#include "engine/Application.h"
#include "engine/Node.h"
#include "framework/ui/BuyButton.h"
#include "framework/ui/LevelComplete.h"
#include "framework/ui/VibrationToggleButton.h"
#include "game/ui/LevelFailed.h"
#include "game/ui/LevelIndexView.h"
#include "game/ui/LevelSelection.h"
#include "game/ui/MoneyView.h"
#include "game/ui/RetryButton.h"
#include "game/ui/SettingsButton.h"
#include "game/ui/SpeedMeter.h"

namespace Velbo::HyperCasual {
class FullScreenInputHandler;
class MultiPointerInputModule;
}  // namespace Velbo::HyperCasual

class HudScene : public Application::Root, private Velbo::HyperCasual::BuyButton::IReceiver {
 public:
  // The backdrop: the renderer's test scene.
  static std::unique_ptr<Node> BuildBackdrop();

  HudScene(Application& app, Node& sceneRoot);
  ~HudScene() override;

  // Hit-tests the frame's pointers; call after the frame's input has been fed.
  void PollInput();

  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  class StillPlayer;
  class BackdropTap;

  void OnBuyButtonBeginDrag(const Velbo::HyperCasual::MultiPointerInputModule::PointerEvent&) override {}
  void OnBuyButtonEndDrag(const Velbo::HyperCasual::MultiPointerInputModule::PointerEvent&) override {}
  void OnBuyButtonClick(Velbo::HyperCasual::BuyButton& button) override;
  void Draw();
  // Calls `f` with every widget that takes pointers.
  template <class F>
  void ForEachClickable(F f) {
    f(settingsButton);
    f(retryButton);
    f(levelSelection);
    for (auto& b : buyButtons) f(b);
    f(vibrationOn);
    f(vibrationOff);
  }

  Application& app;
  Velbo::HyperCasual::MultiPointerInputModule* module = nullptr;
  Velbo::HyperCasual::FullScreenInputHandler* handler = nullptr;
  std::unique_ptr<StillPlayer> player;
  MoneyView moneyView;
  LevelIndexView levelIndexView;
  SettingsButton settingsButton;
  SpeedMeter speedMeter;
  RetryButton retryButton;
  Velbo::HyperCasual::LevelComplete levelComplete;
  LevelFailed levelFailed;
  LevelSelection levelSelection;
  Velbo::HyperCasual::BuyButton buyButtons[4];
  Velbo::HyperCasual::VibrationToggleButton vibrationOn;
  Velbo::HyperCasual::VibrationToggleButton vibrationOff;
  float time = 0;
  bool deltaShown = false;
  bool bannerShown = false;
};
