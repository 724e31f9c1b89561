/*
 * Formats a double as a grouped whole number. A culture name is resolved to a separator and group
 * sizes, first by the whole name, then by its language, then by a default; the digits are then
 * grouped from the right. The lookup tables are built on first use and not changed afterwards.
 */
#include "framework/ui/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "framework/ui/CultureInfo.h"

namespace Velbo {
namespace {
// Each of these takes more than one byte in UTF-8, so separators are strings and not single
// characters.
const std::string kNoBreakSpace = "\u00A0";
const std::string kNarrowNoBreakSpace = "\u202F";
const std::string kApostrophe = "\u2019";

// Whole cultures whose grouping differs from their language's.
const std::map<std::string, NumberFormat::Grouping>& CultureGroupings() {
  static const std::map<std::string, NumberFormat::Grouping> table = {
      {"de-CH", {kApostrophe, {3}}}, {"de-LI", {kApostrophe, {3}}}, {"it-CH", {kApostrophe, {3}}},
      {"es-MX", {",", {3}}},         {"es-US", {",", {3}}},         {"pt-PT", {kNoBreakSpace, {3}}},
      {"en-IN", {",", {3, 2}}},      {"en-ZA", {kNoBreakSpace, {3}}},
  };
  return table;
}

const std::map<std::string, NumberFormat::Grouping>& LanguageGroupings() {
  static const std::map<std::string, NumberFormat::Grouping> table = [] {
    std::map<std::string, NumberFormat::Grouping> t;
    for (const char* l : {"de", "es", "it", "nl", "pt", "id", "tr", "da", "el", "ro", "hr", "sl", "sr", "vi"})
      t[l] = {".", {3}};
    for (const char* l : {"ru", "uk", "pl", "cs", "sk", "sv", "nb", "fi", "hu", "bg", "lt", "lv", "et", "kk"})
      t[l] = {kNoBreakSpace, {3}};
    t["fr"] = {kNarrowNoBreakSpace, {3}};
    for (const char* l : {"hi", "bn", "mr", "ta", "te", "gu", "kn", "ml"}) t[l] = {",", {3, 2}};
    return t;
  }();
  return table;
}
}  // namespace

NumberFormat::Grouping NumberFormat::GroupingOf(const std::string& cultureName) {
  // The whole name must be tried first: "de-CH" groups with an apostrophe, while its language "de"
  // would give a dot.
  if (auto it = CultureGroupings().find(cultureName); it != CultureGroupings().end()) return it->second;
  if (auto it = LanguageGroupings().find(CultureInfo::Language(cultureName)); it != LanguageGroupings().end())
    return it->second;
  return {",", {3}};  // English and the invariant culture
}

std::string NumberFormat::FormatN0(double value, const std::string& cultureName) {
  return FormatN0(value, GroupingOf(cultureName));
}

std::string NumberFormat::FormatN0(double value, const Grouping& grouping) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-\u221E" : "\u221E";
  double rounded = std::round(value);
  // "%.0f" prints every digit of the largest double, the price of what is not for sale.
  char buffer[400];
  // The sign is left out here so that the grouping loop meets digits only; it is put back at the
  // end.
  std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(rounded));
  std::string digits = buffer;

  std::string grouped;
  size_t sizeIndex = 0;
  int inGroup = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    // The index is clamped to the last size, which therefore repeats; an empty list gives 0, which
    // means no grouping. With sizes {3, 2}, 1234567 is cut into 567, 34 and 12.
    int size = grouping.sizes.empty() ? 0 : grouping.sizes[std::min(sizeIndex, grouping.sizes.size() - 1)];
    // The separator goes in only when a further digit is waiting, so 123 gets none in front.
    if (size > 0 && inGroup == size) {
      grouped.insert(0, grouping.separator);
      inGroup = 0;
      ++sizeIndex;
    }
    grouped.insert(grouped.begin(), digits[i]);
    ++inGroup;
  }
  // A value that rounds to zero shows "0", never "-0".
  return rounded < 0 ? "-" + grouped : grouped;
}

}  // namespace Velbo
