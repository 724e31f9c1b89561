/*
 * Puts the play screen's widgets over a 3D backdrop and runs them on a scripted timeline instead
 * of a real game. The constructor wires pointer input: one module hit-tests the widgets and a
 * full-screen handler, whose hits go to the node carrying BackdropTap. Each frame PollInput
 * delivers the pointers, then Update advances the clock, feeds the widgets made-up values,
 * consumes their clicks and draws. Clicks are latched flags that Update reads and resets, except
 * for buy buttons, which call back through OnBuyButtonClick.
 */
#include "HudScene.h"

#include <cmath>

#include "TestScene.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/render/Gui.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/input/MultiPointerInputModule.h"
#include "framework/ui/UiPainter.h"

using Velbo::UiLayout;
using Velbo::UiPainter;
using Velbo::HyperCasual::BuyButton;
using Velbo::HyperCasual::FullScreenInputHandler;
using Velbo::HyperCasual::MultiPointerInputModule;

// A man who stands still, so that a held finger brings up the emergency retry.
class HudScene::StillPlayer : public IPlayer {
 public:
  Man* GetMan() const override { return nullptr; }
  Vector3 CenterPosition() const override { return Vector3::zero(); }
  Vector3 MassCenter() const override { return Vector3::zero(); }
  Vector3 CenterVelocity() const override { return Vector3::zero(); }
  Vector3 LastMoveForward() const override { return Vector3(0, 0, 1); }
  bool Goaled() const override { return false; }
  bool Alive() const override { return true; }
  bool Crashed() const override { return false; }
  // Does nothing, so Alive() stays true whatever a widget does with this player.
  void Die(Man::CauseOfDeath) override {}
};

// What the game would do with a press on the scene: here it pays a few coins.
class HudScene::BackdropTap : public Component, public MultiPointerInputModule::IPointerReceiver {
 public:
  // Borrowed from HudScene, which sets it as soon as the component is added; a press dereferences
  // it unchecked.
  MoneyView* moneyView = nullptr;
  void OnPointerDown(const MultiPointerInputModule::PointerEvent&) override { moneyView->SetDelta(25); }
};

std::unique_ptr<Node> HudScene::BuildBackdrop() { return BuildTestScene(); }

HudScene::HudScene(Application& app_, Node& sceneRoot) : app(app_), player(std::make_unique<StillPlayer>()) {
  Node* input = sceneRoot.AddChild("HudInput");
  module = input->AddComponent<MultiPointerInputModule>();
  handler = input->AddComponent<FullScreenInputHandler>();
  // BackdropTap sits on this same node, which is how a full-screen hit reaches it.
  handler->receiver = input;
  handler->attachedCamera = FindCamera(&sceneRoot);
  input->AddComponent<BackdropTap>()->moneyView = &moneyView;
  module->AddHitTester(handler);
  ForEachClickable([this](auto& widget) { widget.AttachTo(*module); });
  app.AddRoot(this);
  app.AddRoot(&levelComplete);
}

// The module belongs to the scene tree, so the tree must outlive this object. Both places walk
// ForEachClickable, so what the constructor attached is what gets detached here, before the widget
// members are destroyed.
HudScene::~HudScene() {
  ForEachClickable([this](auto& widget) { widget.DetachFrom(*module); });
  app.RemoveRoot(&levelComplete);
  app.RemoveRoot(this);
}

void HudScene::PollInput() { module->Update(); }

void HudScene::Start() {
  Gui::SetFontScale(UiLayout::FromScreen().Scale());
  moneyView.ManualStart();
  moneyView.Show(1234567);
  levelIndexView.Show(11);
  settingsButton.ManualStart(0);
  settingsButton.Show();
  settingsButton.ShowBudge();
  speedMeter.ManualStart();
  speedMeter.ResetSmoothing(0);
  retryButton.ManualStart(28);
  levelComplete.anchor = {0.5f, 0};
  levelComplete.offset = {0, 205};
  // Same anchor as the banner; the offset works out at (0, 185), 20 units higher.
  levelFailed.anchor = levelComplete.anchor;
  // Its second line stays above the panel.
  levelFailed.offset = levelComplete.offset - Vector2(0, 20);

  // The panel's controls, placed as a settings screen would place them.
  levelSelection.ManualStart();
  levelSelection.Show(4, 6);
  levelSelection.anchor = {0.5f, 0};
  levelSelection.offset = {0, 318};
  // A two-by-two grid: columns 190 apart for buttons 170 wide leave a gap of 20, rows 82 apart for
  // a height of 70 leave 12.
  const Vector2 buyPlaces[] = {{-95, 402}, {95, 402}, {-95, 484}, {95, 484}};
  const double prices[] = {1500, 2500000, 0, 0};
  for (int i = 0; i < 4; ++i) {
    buyButtons[i].anchor = {0.5f, 0};
    buyButtons[i].size = {170, 70};
    buyButtons[i].ManualStart(this, i, prices[i], i == 0);
    buyButtons[i].SetLocalPosition(buyPlaces[i]);
  }
  buyButtons[0].ShowExtraIcon();
  vibrationOn.anchor = vibrationOff.anchor = {0.5f, 0};
  vibrationOn.offset = {-60, 566};
  vibrationOff.offset = {60, 566};
  vibrationOn.diameter = vibrationOff.diameter = 80;
  vibrationOn.ManualStart(true, true);
  vibrationOff.ManualStart(true, false);
}

void HudScene::OnBuyButtonClick(BuyButton& button) {
  Log::Info("HudScene: buy button " + std::to_string(button.Id()) + " clicked");
  moneyView.SetDelta(-button.Price());
}

void HudScene::Update() {
  float dt = Time::DeltaTime();
  time += dt;
  // Repeated each frame because input polling may have given Screen a new window size.
  Gui::SetFontScale(UiLayout::FromScreen().Scale());

  // The flag makes this fire once, on the first frame at or past 1.6 s.
  if (!deltaShown && time >= 1.6f) {
    moneyView.SetDelta(120);
    deltaShown = true;
  }
  if (!bannerShown && time >= 1.7f) {
    levelComplete.Show();
    bannerShown = true;
  }
  // Then a death's reaction in the banner's place, again every few seconds.
  if (time >= 5 && !levelFailed.Visible() && std::fmod(time - 5, 4) < dt) {
    // The remainder is below dt just on the frame that crosses 5, 9, 13 s and so on: with dt 0.02,
    // time 9.01 leaves 0.01 and passes, while 8.99 leaves 3.99 and does not.
    levelComplete.Hide();
    levelFailed.Show();
  }
  levelFailed.ManualUpdate(dt);
  // The man speeds up and slows down around 36 km/h; the meter takes it at the fixed steps' rate.
  float speed = 10 + 2 * std::sin(time * 0.8f) * std::min(1.0f, time);
  // The second factor ramps from 0 to 1 over 1.25 s, after which the value swings between 8 and 12
  // (28.8 to 43.2 km/h). At time 1 it is about 11.43 * 0.8 = 9.15.
  speedMeter.ManualFixedUpdate(dt, speed * std::min(1.0f, time * 0.8f));
  moneyView.ManualUpdate(dt);
  // Updated before the speed meter, which takes this frame's visibility of the button.
  retryButton.ManualUpdate(dt, true, player.get());
  speedMeter.ManualUpdate(dt, retryButton.Visible());
  levelSelection.ManualUpdate(dt);
  // The third buy button's advertisement is ready after a second; the fourth keeps loading.
  for (int i = 0; i < 4; ++i) buyButtons[i].ManualUpdate(dt, i == 2 && time > 1);

  // Without the reset the badge would toggle again on every following frame.
  if (settingsButton.Clicked()) {
    settingsButton.ResetClicked();
    if (settingsButton.BudgeVisible())
      settingsButton.HideBudge();
    else
      settingsButton.ShowBudge();
  }
  if (retryButton.Clicked()) {
    retryButton.ResetClicked();
    retryButton.Hide();
  }
  // Clicks are dropped, so one switch keeps showing on and the other off.
  vibrationOn.ResetClicked();
  vibrationOff.ResetClicked();
  if (Gui::IsInitialized()) Draw();
}

void HudScene::Draw() {
  UiPainter p = UiPainter::ForFrame();
  speedMeter.Draw(p);
  levelComplete.Draw(p);
  levelFailed.Draw(p);
  const UiLayout& layout = p.Layout();
  // Drawn ahead of the controls that lie on it, so that it ends up behind them.
  p.Panel({layout.Place({0.5f, 0}, {-250, 264}), layout.Place({0.5f, 0}, {250, 622})});
  levelSelection.Draw(p);
  for (BuyButton& b : buyButtons) b.Draw(p);
  vibrationOn.Draw(p);
  vibrationOff.Draw(p);
  retryButton.Draw(p);
  levelIndexView.Draw(p);
  settingsButton.Draw(p);
  moneyView.Draw(p);
}

void HudScene::LateUpdate() { handler->ManualLateUpdate(); }
