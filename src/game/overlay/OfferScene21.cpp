/*
 * Runs the screen that offers one man, who stands in the scene and can be pushed by taps. CoShow
 * is the main loop: it handles the click left in `clickedButton` and runs until `end` is set, by
 * Finish when he is taken or by ManualUpdate on a tap beside him. Meanwhile ManualFixedUpdate
 * moves the man, and ManualUpdate handles pointers, money display and camera. ManualStart must
 * name the man before CoShow builds him.
 */
#include "game/overlay/OfferScene21.h"

#include "engine/ComponentRegistry.h"
#include "game/ManPart.h"
#include "game/overlay/OverlayScene.h"
#include "game/overlay/ScreenMen.h"

TW_REGISTER_COMPONENT(OfferScene21)

namespace {
// Most a tap may move (normalised screen units) and still count as a tap.
constexpr float kTapSlop = 0.005f;
constexpr float kSeVolume = -6;
}  // namespace

OfferScene21::OfferScene21() {
  buyButton.anchor = {0.5f, 1};
  buyButton.offset = {0, -170};
  buyButton.size = {230, 92};
}

void OfferScene21::ManualStart(const std::string& name, bool supported, bool) {
  manName = name;
  vibrationSupported = supported;
  accepted = false;
}

void OfferScene21::InitializeForShow(SaveData& saveData, const LevelTable& levelTable, Camera& camera) {
  end = false;
  clickedButton = nullptr;
  buttonShown = true;
  manFixed = false;
  // Presses recorded in an earlier show point to men of that time, so they are dropped before the
  // new man is made.
  raycastMen.clear();
  moneyView.ManualStart();
  if (levelTable.MoneyVisible()) moneyView.Show(saveData.Money());
  Vector3 origin = GetNode()->Position();
  man = ScreenMen::Make(manName, GetNode(), &dummyLevel, nullptr, std::nullopt, origin);
  double price = levelTable.GetManPrice(manName);
  bool buyable = price <= saveData.Money();
  // Price 0 marks the rewarded route for CoShow. With 100 money and a price of 300, he is offered
  // for a reward if the rewarded value is at least 300; otherwise the price stays and the button
  // is not buyable.
  if (!buyable && price <= levelTable.CalcRewardedValue(saveData.LevelIndex())) price = 0;
  buyButton.ManualStart(this, 0, price, buyable);
  // A zero time step only puts the camera at its distance and turns it to the man. It also zeroes
  // cameraVelocity, so the initial velocity has to be set afterwards.
  UpdateCamera(Vector3::zero(), camera, origin, 0);
  cameraVelocity = initialCameraVelocity;
}

// Unlocking comes before saving so that the save includes the man. On the paid route the money is
// already spent by then, so the same save holds the new balance too.
void OfferScene21::Finish(bool accept, SystemService& systemService, SaveData& saveData, const LevelTable& levelTable) {
  PlaySe(systemService, "決定ボタンを押す10", kSeVolume);
  saveData.UnlockMan(manName);
  systemService.SaveUserData(saveData);
  buttonShown = false;
  if (levelTable.NeedsLoadingRewarded(saveData, 1.25)) systemService.LoadRewarded();
  end = true;
  accepted = accept;
}

Co OfferScene21::CoShow(SaveData& saveData, const LevelTable& levelTable, SystemService& systemService, int,
                        Camera& camera, OverlayScene&, bool) {
  InitializeForShow(saveData, levelTable, camera);
  while (!end) {
    if (BuyButton* button = clickedButton) {
      // The click is cleared before any waiting, so it is handled once.
      clickedButton = nullptr;
      double price = button->Price();
      // Zero is the rewarded route chosen in InitializeForShow. Any other price is paid with
      // money, and if SpendMoney fails the offer simply stays open.
      if (price == 0) {
        PlaySe(systemService, "決定ボタンを押す7", kSeVolume);
        button->Inactivate();
        co_await systemService.CoShowRewarded();
        if (systemService.LastRewardedReceived()) {
          Finish(true, systemService, saveData, levelTable);
        } else {
          // Without a reward the button comes back and another rewarded load is requested, so the
          // player can try again.
          button->Activate();
          systemService.LoadRewarded();
        }
      } else if (saveData.SpendMoney(price)) {
        moneyView.SetDelta(-price);
        Finish(true, systemService, saveData, levelTable);
      }
    }
    // Finish may have run in this pass, and leaving here avoids waiting one more frame.
    if (end) break;
    co_await NextFrame{};
  }
}

void OfferScene21::ManualFixedUpdate(float deltaTime) {
  if (!man) return;
  ScreenMen::FixedUpdate(*man, deltaTime, GetNode()->Position(), fixPid);
  // The man is fixed once per show, and not before his first landing.
  if (!manFixed && man->OnceLanded()) {
    man->Fix(fixPid);
    manFixed = true;
  }
}

void OfferScene21::ManualUpdate(float deltaTime, bool rewardedReady, PointerState& pointerState,
                                SystemService& systemService, SaveData&, const LevelTable&, Camera& camera,
                                OverlayScene& scene) {
  moneyView.ManualUpdate(deltaTime);
  if (man) man->ManualUpdate(deltaTime);
  buyButton.ManualUpdate(deltaTime, rewardedReady);

  TakeHeldPointers(pointerState);
  for (auto& pointer : pointerState.GetPointers()) {
    if (FromBefore(pointer)) continue;
    auto recorded = raycastMen.find(pointer.Id());
    if (pointer.Down()) {
      // Recorded once per press, with null when it hits no man. That null differs from having no
      // entry, and later lets the release count as a tap beside him.
      if (recorded == raycastMen.end()) raycastMen[pointer.Id()] = scene.Raycast<Man>(pointer.ScreenPosition(), camera);
      continue;
    }
    if (recorded == raycastMen.end()) continue;
    Man* pressed = recorded->second;
    raycastMen.erase(recorded);
    Vector3 hitPoint;
    ManPart* part = scene.Raycast<ManPart>(hitPoint, pointer.ScreenPosition(), camera);
    Man* released = part ? part->Owner() : nullptr;
    // A push needs the press and the release on the same man; sliding onto him or off him does
    // nothing.
    if (released && released == pressed) {
      PlaySe(systemService, "ビープ音2", kSeVolume);
      ScreenMen::Push(*part, tapForce, hitPoint, random);
    } else if (!released && !pressed && pointer.DownNormalizedScreenPositionDelta().Magnitude() <= kTapSlop &&
               !end) {
      // Ending without Finish leaves `accepted` false, which is how the offer is declined. A
      // movement of 0.004 still counts as a tap, while 0.006 is taken as a drag.
      end = true;
      PlaySe(systemService, "決定ボタンを押す7", kSeVolume);
    }
  }

  Node* cam = camera.GetNode();
  // With no pointer down the camera only slows; a drag adds a push along its right and up axes and
  // uses its own damping.
  Vector3 accel = -cameraVelocity * dragDumpUp;
  if (pointerState.AnyDown()) {
    Vector2 d = pointerState.NormalizedPointerDeltaSum();
    accel = (cam->Right() * d.x + cam->Up() * d.y) * dragAccel - cameraVelocity * dragDumpDown;
  }
  UpdateCamera(accel, camera, scene.GetNode()->Position(), deltaTime);
}

// Moves the camera freely, then pulls it back onto a sphere around the target: at a cameraDistance
// of 5, a proposed point 5.2 away returns to 5. The velocity is taken again from the real
// movement, so speed pointing off the sphere does not build up.
void OfferScene21::UpdateCamera(Vector3 accel, Camera& camera, Vector3 origin, float deltaTime) {
  Vector3 center(origin.x, cameraTargetY, origin.z);
  Node* cam = camera.GetNode();
  Vector3 old = cam->Position();
  cameraVelocity += accel * deltaTime;
  Vector3 proposed = old + cameraVelocity * deltaTime;
  Vector3 now = center + (proposed - center).Normalized() * cameraDistance;
  cameraVelocity = deltaTime > 0 ? (now - old) / deltaTime : Vector3::zero();
  // Passing the camera's own up vector lets it orbit over the top without a sudden flip.
  cam->SetPositionAndRotation(now, Quaternion::LookRotation(center - now, cam->Up()));
}

void OfferScene21::Draw(Velbo::UiPainter& painter) {
  // Finish hides the button and the hint, while the money stays in view.
  if (buttonShown) {
    buyButton.Draw(painter);
    // Declining is a tap beside the man; a new player is told so under the button.
    Vector2 hint = painter.Layout().Place({0.5f, 1}, {0, -95});
    painter.Text(hint, 24, skipHint, Velbo::UiPainter::kWhite, {0.5f, 0.5f}, 0.85f);
  }
  moneyView.Draw(painter);
}
