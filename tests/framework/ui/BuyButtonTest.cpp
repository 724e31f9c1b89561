/*
 * Drives a price button with simulated finger taps through the whole pointer pipeline and records
 * what it reports to its receiver. Each test starts the button with an id, a price and a flag,
 * then changes its state and calls ManualUpdate before judging whether it can be clicked. The
 * receiver stores the id of each clicked button, so an empty list means that no tap got through.
 */
#include "framework/ui/BuyButton.h"

#include "framework/ui/WidgetTestSupport.h"

using namespace input_test;
using Velbo::UiLayout;
using Velbo::HyperCasual::BuyButton;

namespace {
struct Receiver : BuyButton::IReceiver {
  std::vector<int> clicks;
  void OnBuyButtonBeginDrag(const PointerEvent&) override {}
  void OnBuyButtonEndDrag(const PointerEvent&) override {}
  void OnBuyButtonClick(BuyButton& button) override { clicks.push_back(button.Id()); }
};

class BuyButtonTest : public widget_test::WidgetFixture<BuyButton> {
 protected:
  Receiver receiver;
  BuyButton& button = widget;

  void SetUp() override {
    WidgetFixture::SetUp();
    // Set before a test calls ManualStart, so that a price of 12500 reads "12.500" with the German
    // separator.
    button.cultureName = "de-DE";
  }
  // This name hides both Tap overloads of the base class, so the call has to be qualified.
  void Tap() { WidgetFixture::Tap(button.Button()); }
};
}  // namespace

// Price 0 is the advertisement face: clickable only while a rewarded advertisement is ready and
// the button is active.
TEST_F(BuyButtonTest, TheAdvertisementFaceIsClickableOnlyWhenReadyAndActive) {
  button.ManualStart(&receiver, 7, 0, true);
  EXPECT_TRUE(button.RewardedFace());
  EXPECT_FALSE(button.Clickable());
  struct Step {
    bool active;
    bool ready;
    bool clickable;
  };
  for (Step s : {Step{true, false, false}, Step{true, true, true}, Step{false, true, false}, Step{false, false, false}}) {
    s.active ? button.Activate() : button.Inactivate();
    button.ManualUpdate(1.0f / 60, s.ready);
    EXPECT_EQ(button.Clickable(), s.clickable) << s.active << s.ready;
    EXPECT_EQ(button.FaceTint() == Color::white(), s.active && s.ready);
  }
  // The last step left the button inactive and without an advertisement, so this tap must add no
  // click.
  Tap();
  EXPECT_TRUE(receiver.clicks.empty());
  button.Activate();
  button.ManualUpdate(1.0f / 60, true);
  Tap();
  EXPECT_EQ(receiver.clicks, std::vector<int>{7});
}

TEST_F(BuyButtonTest, TheMoneyFaceIsClickableWhenBuyable) {
  button.ManualStart(&receiver, 3, 12500, false);
  EXPECT_FALSE(button.RewardedFace());
  EXPECT_EQ(button.PriceText(), "12.500");
  // Passing true here shows that a ready advertisement does not make the money face clickable.
  button.ManualUpdate(1.0f / 60, true);
  EXPECT_FALSE(button.Clickable());
  EXPECT_EQ(button.FaceTint(), button.inactiveColorTint);
  Tap();
  EXPECT_TRUE(receiver.clicks.empty());
  // A greyed button still takes the press, so the game behind it does not get it.
  EXPECT_TRUE(main->log.empty());

  // Reset replaces the price and the buyable flag but keeps the receiver and the id: the later
  // click still reports 3.
  button.Reset(900, true);
  button.ManualUpdate(1.0f / 60, false);
  EXPECT_TRUE(button.Clickable());
  EXPECT_EQ(button.FaceTint(), Color::white());
  button.Inactivate();  // while an advertisement plays
  button.ManualUpdate(1.0f / 60, false);
  EXPECT_FALSE(button.Clickable());
  button.Activate();
  button.ManualUpdate(1.0f / 60, false);
  Tap();
  EXPECT_EQ(receiver.clicks, std::vector<int>{3});
  EXPECT_EQ(button.Price(), 900);
}
