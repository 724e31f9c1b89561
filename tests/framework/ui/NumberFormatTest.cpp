/*
 * Checks the text of numbers written without decimals: the separators of each culture, the
 * rounding, and values at the edge of what a double holds. The first two tests run tables of cases
 * through FormatN0 and print the failing row's value.
 */
#include "framework/ui/NumberFormat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using Velbo::NumberFormat;

namespace {
struct Case {
  double value;
  const char* culture;
  const char* text;
};
}  // namespace

TEST(NumberFormatTest, GroupsDigitsByCulture) {
  // The escapes are separators that are hard to tell apart on screen: U+202F is a narrow no-break
  // space, U+00A0 a no-break space and U+2019 a right single quote. An unknown culture such as
  // xx-YY is grouped like the invariant one, and the region can matter as well as the language, as
  // es-MX and es-ES show.
  const Case cases[] = {
      {1234567, "en-US", "1,234,567"},
      {1234567, "ja-JP", "1,234,567"},
      {1234567, "", "1,234,567"},  // invariant
      {1234567, "xx-YY", "1,234,567"},
      {1234567, "de-DE", "1.234.567"},
      {1234567, "pt-BR", "1.234.567"},
      {1234567, "fr-FR", "1\u202F234\u202F567"},
      {1234567, "ru-RU", "1\u00A0234\u00A0567"},
      {1234567, "pt-PT", "1\u00A0234\u00A0567"},
      {1234567, "de-CH", "1\u2019234\u2019567"},
      {1234567, "es-MX", "1,234,567"},
      {1234567, "es-ES", "1.234.567"},
      // Indian grouping: three digits, then twos.
      {1234567, "hi-IN", "12,34,567"},
      {123456789, "en-IN", "12,34,56,789"},
      {999, "en-US", "999"},
      {1000, "de-DE", "1.000"},
      {0, "en-US", "0"},
      {-1234, "en-US", "-1,234"},
      {-1234, "de-DE", "-1.234"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberFormat::FormatN0(c.value, c.culture), c.text) << c.value << " " << c.culture;
}

TEST(NumberFormatTest, RoundsToWholeNumbersHalvesAwayFromZero) {
  // Rounding comes before grouping, so 999.5 becomes 1000 and gains a separator. What rounds to
  // zero from below loses its minus sign.
  const Case cases[] = {
      {2.5, "en-US", "3"},        {-2.5, "en-US", "-3"},          {0.4, "en-US", "0"},
      {-0.4, "en-US", "0"},       {999.5, "en-US", "1,000"},      {999999.49, "en-US", "999,999"},
      {1234.999, "de-DE", "1.235"}, {-0.0, "en-US", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberFormat::FormatN0(c.value, c.culture), c.text) << c.value;
}

// The largest double is the price of what is not for sale; it formats in full.
TEST(NumberFormatTest, FormatsExtremeValues) {
  std::string max = NumberFormat::FormatN0(DBL_MAX, "en-US");
  EXPECT_EQ(max.rfind("179,769,313,486,231,570,", 0), 0u) << max;
  // 309 digits take (309 - 1) / 3 = 102 separators.
  EXPECT_EQ(max.size(), 309u + 102u);
  EXPECT_EQ(NumberFormat::FormatN0(1e15, "en-US"), "1,000,000,000,000,000");
  EXPECT_EQ(NumberFormat::FormatN0(NAN, "en-US"), "NaN");
  EXPECT_EQ(NumberFormat::FormatN0(INFINITY, "en-US"), "\u221E");
  EXPECT_EQ(NumberFormat::FormatN0(-INFINITY, "en-US"), "-\u221E");
}
