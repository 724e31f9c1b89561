/*
 * Checks the conversion between RGB and HSL in both directions, first against known colours and
 * then by a round trip. Hue is a fraction of a full turn, so green is 1/3 and blue 2/3.
 */
#include "math/ColorUtility.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/VectorExpect.h"

namespace {
struct Hsl {
  float h, s, l;
};
Hsl ToHsl(Color c) {
  Hsl hsl{};
  ColorUtility::RgbToHsl(hsl.h, hsl.s, hsl.l, c);
  return hsl;
}
}  // namespace

TEST(ColorUtility, RgbToHslOfPrimariesAndGreys) {
  struct Case {
    Color rgb;
    Hsl expected;
  };
  // In the last row the largest and smallest channels are 0.5 and 0.25: lightness is their mean,
  // 0.375, and saturation is 0.25 / 0.75 = 1/3. Its alpha of 0.1 plays no part.
  for (Case c : {Case{Color(1, 0, 0), {0, 1, 0.5f}}, Case{Color(0, 1, 0), {1 / 3.0f, 1, 0.5f}},
                 Case{Color(0, 0, 1), {2 / 3.0f, 1, 0.5f}}, Case{Color(1, 0, 1), {5 / 6.0f, 1, 0.5f}},
                 Case{Color(0.3f, 0.3f, 0.3f), {0, 0, 0.3f}}, Case{Color(1, 1, 1), {0, 0, 1}},
                 Case{Color(0, 0, 0), {0, 0, 0}}, Case{Color(0.5f, 0.25f, 0.25f, 0.1f), {0, 1 / 3.0f, 0.375f}}}) {
    Hsl hsl = ToHsl(c.rgb);
    EXPECT_NEAR(hsl.h, c.expected.h, 1e-6f);
    EXPECT_NEAR(hsl.s, c.expected.s, 1e-6f);
    EXPECT_NEAR(hsl.l, c.expected.l, 1e-6f);
  }
}

TEST(ColorUtility, RgbToHslClampsColoursOutsideTheUnitRange) {
  // An over-bright red has lightness 1, where the saturation formula divides by 0.
  Hsl hsl = ToHsl(Color(2, 0, 0));
  EXPECT_EQ(hsl.h, 0.0f);
  // A spread of 2 over that zero must still come out as exactly 1, not as infinity.
  EXPECT_EQ(hsl.s, 1.0f);
  EXPECT_EQ(hsl.l, 1.0f);
}

TEST(ColorUtility, HslToRgbWrapsHueOneToRedAndRoundTrips) {
  EXPECT_EQ(ColorUtility::HslToRgb(1, 1, 0.5f), Color(1, 0, 0, 1));
  EXPECT_EQ(ColorUtility::HslToRgb(0, 1, 0.5f), Color(1, 0, 0, 1));
  // At lightness 0 or 1 the hue no longer matters.
  EXPECT_EQ(ColorUtility::HslToRgb(0.7f, 0, 0), Color(0, 0, 0, 1));
  EXPECT_EQ(ColorUtility::HslToRgb(0.7f, 1, 1), Color(1, 1, 1, 1));
  for (Color c : {Color(0.2f, 0.6f, 0.9f), Color(0.9f, 0.8f, 0.1f), Color(0.4f, 0.1f, 0.3f), Color(0.1f, 0.5f, 0.2f),
                  Color(0.7f, 0.7f, 0.2f), Color(0.25f, 0.25f, 0.25f)}) {
    Hsl hsl = ToHsl(c);
    // HSL carries no alpha, so the way back yields 1.
    ExpectNear(ColorUtility::HslToRgb(hsl.h, hsl.s, hsl.l), Color(c.r, c.g, c.b, 1), 1e-5f);
  }
}
