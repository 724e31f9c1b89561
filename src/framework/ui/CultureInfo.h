#pragma once
// The device's user-interface culture as a name like "en-US" or "de-DE", read from the locale
// environment (LC_ALL, then LC_MESSAGES, then LANG); "" is the invariant culture.
#include <string>

namespace Velbo {

class CultureInfo {
 public:
  static std::string CurrentUICultureName();
  // "de_DE.UTF-8@euro" -> "de-DE"; "C", "POSIX" and "" -> "".
  static std::string FromLocaleName(const std::string& locale);
  // The language part: "de-CH" -> "de".
  static std::string Language(const std::string& cultureName);
};

}  // namespace Velbo
