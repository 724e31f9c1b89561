/*
 * Derives a culture name from the first locale variable that is set and not empty; later variables
 * are not consulted, even when that one yields the invariant culture.
 */
#include "framework/ui/CultureInfo.h"

#include <cstdlib>

namespace Velbo {

std::string CultureInfo::CurrentUICultureName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return FromLocaleName(value);
  }
  return "";
}

std::string CultureInfo::FromLocaleName(const std::string& locale) {
  // Without a suffix the search gives npos and the whole name is kept.
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  if (name == "C" || name == "POSIX") return "";
  for (char& c : name)
    if (c == '_') c = '-';
  return name;
}

std::string CultureInfo::Language(const std::string& cultureName) {
  return cultureName.substr(0, cultureName.find('-'));
}

}  // namespace Velbo
