#pragma once
// The shop's and the offer's buy button: a money face with the price and a coin, or, for a price
// of 0, an advertisement face that is clickable only while a rewarded advertisement is ready.
// Clicks and drags go to its receiver.
#include <string>

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "framework/ui/ButtonWidget.h"
#include "framework/ui/UiPainter.h"

namespace Velbo::HyperCasual {

class BuyButton : public ButtonWidget {
 public:
  using PointerEvent = MultiPointerInputModule::PointerEvent;
  class IReceiver {
   public:
    virtual ~IReceiver() = default;
    virtual void OnBuyButtonBeginDrag(const PointerEvent& eventData) = 0;
    virtual void OnBuyButtonEndDrag(const PointerEvent& eventData) = 0;
    virtual void OnBuyButtonClick(BuyButton& button) = 0;
  };

  Color inactiveColorTint{0.5f, 0.5f, 0.5f, 1};
  Color pressColorTint{0.75f, 0.75f, 0.75f, 1};
  float loadingRotationSpeed = 360;  // degrees per second
  Vector2 pressOffset{0, -4};        // reference units, y up
  // Placement: the button's centre, `offset` reference units from the window's anchor point.
  Vector2 anchor{0.5f, 0.5f};
  Vector2 offset;
  Vector2 size{210, 84};
  // Number culture of the price text; the device's unless set.
  std::string cultureName;

  BuyButton();

  void ManualStart(IReceiver* receiver, int id, double price, bool buyable);
  void Reset(double price, bool buyable);
  void ManualUpdate(float deltaTime, bool rewardedReady);
  void Activate() { activated = true; }
  void Inactivate() { activated = false; }
  // The paint tag at the top-right corner: the button sells colouring.
  void ShowExtraIcon() { extraIconShown = true; }
  void SetLocalPosition(Vector2 p) { offset = p; }
  double Price() const { return price; }
  int Id() const { return id; }
  bool Clickable() const { return clickable; }
  bool RewardedFace() const { return price == 0; }
  // The tint of the faces' base and icon now (untinted white, inactive or pressed).
  Color FaceTint() const;
  std::string PriceText() const;

  void Draw(UiPainter& painter);
  void Layout(const UiLayout& layout);

 private:
  bool Pressed() const { return clickable && button->Pressed(); }
  void OnButtonClick(UiButton&) override;
  void OnButtonBeginDrag(UiButton&, const PointerEvent& e) override;
  void OnButtonEndDrag(UiButton&, const PointerEvent& e) override;

  IReceiver* receiver = nullptr;
  int id = 0;
  double price = 0;
  bool clickable = false;
  bool buyable = false;
  bool activated = true;
  bool rewardedReady = false;
  bool extraIconShown = false;
  float spinnerAngle = 0;
};

}  // namespace Velbo::HyperCasual
