/*
 * Checks that the label turns a zero-based level index into a one-based number spread over a fixed
 * count of digit places, and that hiding it turns the label and digits off. Every table row gets a
 * fresh view.
 */
#include "game/ui/LevelIndexView.h"

#include <gtest/gtest.h>

namespace {
struct Case {
  int digits;
  int index;
  int number;
  std::vector<bool> shown;  // from the units upwards
};
}  // namespace

TEST(LevelIndexViewTest, ShowsTheIndexPlusOneWithoutLeadingZeros) {
  // Index -5 would be number -4 and is held at 0; index 120 would be 121 and is held at 99 by its
  // two places. The last index is the largest 32-bit int, where adding one before limiting would
  // overflow.
  const Case cases[] = {
      {3, 0, 1, {true, false, false}},  {2, 120, 99, {true, true}},     {2, 8, 9, {true, false}},
      {2, 9, 10, {true, true}},         {3, 99, 100, {true, true, true}}, {3, -5, 0, {true, false, false}},
      {1, 41, 9, {true}},               {2, 2147483647, 99, {true, true}},
  };
  for (const Case& c : cases) {
    LevelIndexView view(c.digits);
    view.Show(c.index);
    EXPECT_EQ(view.Number(), c.number) << c.index;
    EXPECT_TRUE(view.LabelShown());
    EXPECT_EQ(view.Shown(), c.index);
    int rest = c.number;
    for (int place = 0; place < c.digits; ++place, rest /= 10) {
      EXPECT_EQ(view.DigitShown(place), c.shown[place]) << c.index << " place " << place;
      if (c.shown[place]) {
        EXPECT_EQ(view.DigitValue(place), rest % 10);
      }
    }
  }
}

TEST(LevelIndexViewTest, HideDisablesEveryDigitAndTheLabel) {
  LevelIndexView view(3);
  view.Show(123);
  view.Hide();
  EXPECT_FALSE(view.LabelShown());
  EXPECT_EQ(view.Shown(), -1);
  for (int place = 0; place < 3; ++place) EXPECT_FALSE(view.DigitShown(place));
}
