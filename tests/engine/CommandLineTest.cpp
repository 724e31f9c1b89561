/*
 * Checks CommandLine::Parse from both sides: arguments that must fill the right fields, and
 * arguments that must throw CommandLine::Error with a message naming the problem. Parse takes
 * either a list of strings or an argument count and array as main gets them, and returns a result
 * that the tests read field by field.
 */
#include <gtest/gtest.h>

#include "engine/CommandLine.h"

TEST(CommandLine, ParsesEveryOption) {
  // Values come both as a separate argument and after an equals sign. The seed is 2^64 - 1, which
  // a signed or floating-point parse would spoil, and "-2.5" must be taken as a value despite its
  // dash.
  auto c = CommandLine::Parse({"--frames", "600", "--screenshot=x.png", "--input", "in.json",
                               "--data-dir", "/tmp/d", "--verbose", "--seed", "18446744073709551615", "--level=3",
                               "--enemy-version", "12", "--autopilot", "--scene", "test", "--slope", "-2.5", "--report", "r.json", "--replay",
                               "p.json", "--help"});
  EXPECT_TRUE(c.verbose && c.autopilot && c.help);
  EXPECT_FALSE(c.headless);
  // Parsed on its own because --headless together with --screenshot is refused.
  EXPECT_TRUE(CommandLine::Parse({"--headless"}).headless);
  EXPECT_EQ(c.frames, 600);
  EXPECT_EQ(c.screenshot, "x.png");
  EXPECT_EQ(c.input, "in.json");
  EXPECT_EQ(c.dataDir, "/tmp/d");
  EXPECT_EQ(c.seed, 18446744073709551615ull);
  EXPECT_EQ(c.level, 3);
  EXPECT_EQ(c.enemyVersion, 12);
  EXPECT_EQ(c.scene, "test");
  EXPECT_EQ(c.slope, -2.5);
  EXPECT_EQ(c.report, "r.json");
  EXPECT_EQ(c.replay, "p.json");

  auto none = CommandLine::Parse(std::vector<std::string>{});
  EXPECT_FALSE(none.headless || none.frames || none.seed || none.level || none.slope);
  // The first entry is the program name and is skipped; read as an option it would be an
  // unexpected argument.
  const char* argv[] = {"tensewalk", "--frames", "2"};
  EXPECT_EQ(CommandLine::Parse(3, argv).frames, 2);
}

TEST(CommandLine, BadOptionsGiveAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    // Needs to be only a part of the error text.
    const char* message;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"level3"}, "unexpected argument 'level3'"},
      {{"--frames"}, "option --frames needs a value"},
      {{"--frames", "ten"}, "option --frames expects a whole number of frames, got 'ten'"},
      {{"--frames", "12x"}, "got '12x'"},
      {{"--frames", "-1"}, "0 or more"},
      {{"--seed", "-5"}, "option --seed expects an unsigned integer"},
      {{"--level", "-1"}, "level index of 0 or more"},
      {{"--enemy-version", "-1"}, "version of 0 or more"},
      {{"--slope", "nan"}, "expects a finite number"},
      {{"--slope", "inf"}, "expects a finite number"},
      {{"--slope", "1e"}, "expects a number, got '1e'"},
      {{"--headless=yes"}, "option --headless takes no value"},
      {{"--input="}, "option --input expects a non-empty value"},
      {{"--headless", "--screenshot", "a.png"}, "cannot be combined with --headless"},
      {{"--screenshot", "a.png", "--frames", "0"}, "at least one frame"},
  };
  for (const Case& c : cases) {
    try {
      CommandLine::Parse(c.args);
      // Reached only if Parse did not throw.
      ADD_FAILURE() << "accepted " << c.args[0];
    } catch (const CommandLine::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_NE(CommandLine::Usage("tensewalk").find("--data-dir DIR"), std::string::npos);
  EXPECT_NE(CommandLine::Usage("tensewalk").find("TW_ASSETS=DIR"), std::string::npos);
}

TEST(CommandLine, ParsesTheWindowSize) {
  auto c = CommandLine::Parse({"--size", "1080x2400"});
  // Ends the test on failure, since the next lines dereference the optional.
  ASSERT_TRUE(c.size);
  EXPECT_EQ(c.size->width, 1080);
  EXPECT_EQ(c.size->height, 2400);
  EXPECT_FALSE(CommandLine::Parse(std::vector<std::string>{}).size);
  for (const char* bad : {"1080", "1080x", "x2400", "0x100", "-5x100", "1080*2400", "99999x100", "10x10x10"})
    EXPECT_THROW(CommandLine::Parse({"--size", bad}), CommandLine::Error) << bad;
}
