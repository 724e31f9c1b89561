/*
 * Keeps a buy button's state, turns it into a tint and a price text, and paints one of two faces,
 * chosen by whether the price is exactly 0. ManualStart binds the receiver and calls Reset;
 * ManualUpdate then recomputes `clickable` from the state and mirrors it into the UiButton's
 * `interactable`. Draw lays the button out before painting, so pointers are tested against the
 * rectangle that was last placed.
 */
#include "framework/ui/BuyButton.h"

#include "framework/ui/CultureInfo.h"
#include "framework/ui/NumberFormat.h"

namespace Velbo::HyperCasual {

BuyButton::BuyButton() : ButtonWidget("BuyButton"), cultureName(CultureInfo::CurrentUICultureName()) {}

void BuyButton::OnButtonClick(UiButton&) {
  if (clickable && receiver) receiver->OnBuyButtonClick(*this);
}
void BuyButton::OnButtonBeginDrag(UiButton&, const PointerEvent& e) {
  if (receiver) receiver->OnBuyButtonBeginDrag(e);
}
void BuyButton::OnButtonEndDrag(UiButton&, const PointerEvent& e) {
  if (receiver) receiver->OnBuyButtonEndDrag(e);
}

// The receiver is kept as a plain pointer and may be null, in which case clicks and drags are
// dropped.
void BuyButton::ManualStart(IReceiver* receiver_, int id_, double price_, bool buyable_) {
  receiver = receiver_;
  id = id_;
  activated = true;
  extraIconShown = false;
  button->shown = true;
  Reset(price_, buyable_);
}

void BuyButton::Reset(double price_, bool buyable_) {
  price = price_;
  buyable = buyable_;
  // A reward face stays unclickable until the next ManualUpdate says whether an advertisement is
  // ready; a money face follows `buyable` at once.
  clickable = RewardedFace() ? false : buyable;
  button->interactable = clickable;
}

void BuyButton::ManualUpdate(float deltaTime, bool rewardedReady_) {
  rewardedReady = rewardedReady_;
  if (RewardedFace()) {
    clickable = activated && rewardedReady;
    // At the default speed a frame of 1/60 s turns the spinner by 6 degrees.
    if (!clickable) spinnerAngle += loadingRotationSpeed * deltaTime;
  } else {
    clickable = activated && buyable;
  }
  button->interactable = clickable;
}

Color BuyButton::FaceTint() const {
  if (Pressed()) return pressColorTint;
  bool lit = RewardedFace() ? activated && rewardedReady : buyable;
  return lit ? Color::white() : inactiveColorTint;
}

std::string BuyButton::PriceText() const { return NumberFormat::FormatN0(price, cultureName); }

void BuyButton::Layout(const UiLayout& layout) {
  button->rect = layout.PlaceRect(anchor, offset, size);
}

void BuyButton::Draw(UiPainter& p) {
  Layout(p.Layout());
  // This is a copy, so the press offset moves only the picture and the hit area stays where it
  // was.
  UiLayout::Rect rect = button->rect;
  // Pressed, the whole button moves by the press offset (y up) rather than sinking onto its edge.
  if (Pressed()) {
    Vector2 move = Vector2(pressOffset.x, -pressOffset.y) * p.Layout().Scale();
    rect = {rect.min + move, rect.max + move};
  }
  Color tint = FaceTint();
  ImU32 textColor = UiPainter::Tint(UiPainter::kWhite, tint);
  float h = rect.Size().y;
  Vector2 c = UiPainter::ButtonFaceCenter(rect, false);
  if (RewardedFace()) {
    p.Button(rect, UiPainter::Tint(UiPainter::kOrange, tint), false);
    // The camera icon reaches 0.8 of its radius left of its centre and 0.94 right of it; icon, gap
    // and text are centred together, so that a narrow button does not run them into each other.
    float radius = h * 0.3f;
    float iconWidth = radius * 1.74f;
    float gap = radius * 0.3f;
    // For a 210 x 84 pixel button the radius is 25.2, icon and gap take 51.4, and 129.2 of the
    // 180.6 usable pixels remain for the text.
    float size = p.FitSize(30, "FREE", rect.Size().x * 0.86f - iconWidth - gap);
    float left = c.x - (iconWidth + gap + p.MeasureText(size, "FREE").x) * 0.5f;
    Vector2 icon(left + radius * 0.8f, c.y);
    if (activated && rewardedReady)
      p.Video(icon, radius, textColor);
    else
      p.Spinner(icon, h * 0.2f, spinnerAngle, textColor);
    p.Text(Vector2(left + iconWidth + gap, c.y), size, "FREE", textColor, {0, 0.5f});
  } else {
    p.Button(rect, UiPainter::Tint(UiPainter::kGreen, tint), false);
    std::string text = PriceText();
    float coin = h * 0.22f;
    float gap = coin * 0.5f;
    // `coin` is a radius, hence the doubling here and in the centring below.
    float size = p.FitSize(30, text, rect.Size().x * 0.86f - coin * 2 - gap);
    float textWidth = p.MeasureText(size, text).x;
    float left = c.x - (coin * 2 + gap + textWidth) * 0.5f;
    p.Coin(Vector2(left + coin, c.y), coin, tint);
    p.Text(Vector2(left + coin * 2 + gap, c.y), size, text, textColor, {0, 0.5f});
  }
  if (extraIconShown) {
    Vector2 tag = Vector2(rect.max.x - h * 0.18f, rect.min.y + h * 0.1f);
    p.PaintTag(tag, h * 0.24f);
  }
}

}  // namespace Velbo::HyperCasual
