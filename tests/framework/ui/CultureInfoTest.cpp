/*
 * Checks how POSIX locale names become culture names and which environment variable decides the
 * current one. The second test changes the environment of the whole process, so it saves the three
 * variables first and puts them back at the end.
 */
#include "framework/ui/CultureInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Velbo::CultureInfo;

TEST(CultureInfoTest, TurnsLocaleNamesIntoCultureNames) {
  EXPECT_EQ(CultureInfo::FromLocaleName("en_US.UTF-8"), "en-US");
  EXPECT_EQ(CultureInfo::FromLocaleName("de_DE@euro"), "de-DE");
  EXPECT_EQ(CultureInfo::FromLocaleName("my_MM.UTF-8"), "my-MM");
  EXPECT_EQ(CultureInfo::FromLocaleName("ja"), "ja");
  EXPECT_EQ(CultureInfo::FromLocaleName("C.UTF-8"), "");
  EXPECT_EQ(CultureInfo::FromLocaleName("POSIX"), "");
  EXPECT_EQ(CultureInfo::FromLocaleName(""), "");
  EXPECT_EQ(CultureInfo::Language("de-CH"), "de");
  EXPECT_EQ(CultureInfo::Language("fr"), "fr");
}

// LC_ALL overrides LC_MESSAGES, which overrides LANG, as the C library reads them.
TEST(CultureInfoTest, ReadsTheLocaleEnvironmentInPrecedence) {
  std::string saved[3];
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    // getenv returns null for an unset variable, from which a string must not be built.
    saved[i] = v ? v : "";
  }
  setenv("LANG", "en_US.UTF-8", 1);
  setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
  // An empty LC_ALL counts as not set, so LC_MESSAGES decides.
  setenv("LC_ALL", "", 1);
  EXPECT_EQ(CultureInfo::CurrentUICultureName(), "fr-FR");
  setenv("LC_ALL", "de_CH.UTF-8", 1);
  EXPECT_EQ(CultureInfo::CurrentUICultureName(), "de-CH");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(CultureInfo::CurrentUICultureName(), "en-US");
  for (int i = 0; i < 3; ++i) {
    // Unset and empty were both saved as "", so either comes back as unset.
    if (saved[i].empty())
      unsetenv(names[i]);
    else
      setenv(names[i], saved[i].c_str(), 1);
  }
}
