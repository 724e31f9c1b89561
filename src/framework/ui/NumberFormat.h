#pragma once
// Number texts in the "N0" style: rounded to a whole number (halves away from zero), with the
// digit-group separator and group sizes of a culture ("1,234,567" in en-US, "1.234.567" in de-DE,
// "12,34,567" in hi-IN).
#include <string>
#include <vector>

namespace Velbo {

class NumberFormat {
 public:
  // UTF-8 separator between digit groups and the group sizes from the units upwards; the last
  // size repeats.
  struct Grouping {
    std::string separator;
    std::vector<int> sizes;
  };

  static Grouping GroupingOf(const std::string& cultureName);
  static std::string FormatN0(double value, const std::string& cultureName);
  static std::string FormatN0(double value, const Grouping& grouping);
};

}  // namespace Velbo
