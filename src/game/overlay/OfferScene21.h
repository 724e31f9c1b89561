#pragma once
// The offer screen: the man the driver picked stands in the middle of the overlay with one buy
// button (money or a rewarded advertisement) under him; the camera orbits him and swings with
// drags; a tap on him makes him stagger, a tap on empty space declines.
#include <map>
#include <random>

#include "framework/PidSettings.h"
#include "framework/ui/BuyButton.h"
#include "game/overlay/DummyLevel.h"
#include "game/overlay/OfferScene.h"
#include "game/ui/MoneyView.h"

class Man;

class OfferScene21 : public OfferScene, public Velbo::HyperCasual::BuyButton::IReceiver {
 public:
  using BuyButton = Velbo::HyperCasual::BuyButton;

  float dragAccel = 4;
  float dragDumpUp = 1;
  float dragDumpDown = 16;
  float cameraDistance = 3;
  float cameraTargetY = 1;
  float tapForce = 10;
  Vector3 initialCameraVelocity{0.1f, 1, 0.05f};
  Velbo::PidSettings fixPid;

  template <class V>
  void Fields(V& v) {
    v("dragAccel", dragAccel);
    v("dragDumpUp", dragDumpUp);
    v("dragDumpDown", dragDumpDown);
    v("cameraDistance", cameraDistance);
    v("cameraTargetY", cameraTargetY);
    v("tapForce", tapForce);
    v("initialCameraVelocity", initialCameraVelocity);
    v("fixPid", fixPid);
  }
  TW_FIELDS(OfferScene21)

  BuyButton buyButton;
  MoneyView moneyView;
  // Shown under the button while the offer is open.
  std::string skipHint = "Tap anywhere else to skip";

  OfferScene21();

  bool Accepted() const override { return accepted; }
  void ManualStart(const std::string& manName, bool vibrationSupported, bool vibrationEnabled) override;
  Co CoShow(SaveData& saveData, const LevelTable& levelTable, SystemService& systemService, int currentLevelIndex,
            Camera& camera, OverlayScene& scene, bool budgeVisible) override;
  void ManualFixedUpdate(float deltaTime) override;
  void ManualUpdate(float deltaTime, bool rewardedReady, PointerState& pointerState, SystemService& systemService,
                    SaveData& saveData, const LevelTable& levelTable, Camera& camera, OverlayScene& scene) override;
  void Draw(Velbo::UiPainter& painter) override;
  void PrepareWidgets(bool rewardedReady, Camera&) override { buyButton.ManualUpdate(0, rewardedReady); }
  void AttachWidgets(PointerModule& module) override { buyButton.AttachTo(module); }
  void DetachWidgets(PointerModule& module) override { buyButton.DetachFrom(module); }

  void OnBuyButtonBeginDrag(const BuyButton::PointerEvent&) override {}
  void OnBuyButtonEndDrag(const BuyButton::PointerEvent&) override {}
  void OnBuyButtonClick(BuyButton& button) override { clickedButton = &button; }

  // The man on offer (null when his template is missing) and whether the screen is closing.
  Man* OfferedMan() const { return man; }
  bool Ended() const { return end; }
  bool ButtonShown() const { return buttonShown; }
  Vector3 CameraVelocity() const { return cameraVelocity; }
  // One orbit step of the camera about (origin.x, cameraTargetY, origin.z) at cameraDistance.
  void UpdateCamera(Vector3 accel, Camera& camera, Vector3 origin, float deltaTime);

 private:
  void InitializeForShow(SaveData& saveData, const LevelTable& levelTable, Camera& camera);
  void Finish(bool accept, SystemService& systemService, SaveData& saveData, const LevelTable& levelTable);

  std::string manName;
  Man* man = nullptr;
  bool end = false;
  BuyButton* clickedButton = nullptr;
  bool accepted = false;
  bool buttonShown = true;
  std::map<int, Man*> raycastMen;
  Vector3 cameraVelocity;
  bool manFixed = false;
  DummyLevel dummyLevel;
  std::mt19937 random{std::random_device{}()};
};
