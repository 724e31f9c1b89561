#pragma once
// The executable's command-line options. Parse raises CommandLine::Error with a message fit for
// the user on an unknown option, a missing value or a value that is not valid.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class CommandLine {
 public:
  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  bool help = false;
  bool headless = false;
  bool verbose = false;
  bool autopilot = false;
  // Frames to run before exiting; unset means until the window closes (headless: for ever).
  std::optional<long> frames;
  std::string screenshot;
  std::string input;
  std::string dataDir;
  // Settings of the local advertisement SDK, instead of the data folder's file.
  std::string adStandIn;
  std::string scene;
  // The bench scene's man, by template name.
  std::string man;
  std::string report;
  std::string replay;
  std::optional<std::uint64_t> seed;
  std::optional<int> level;
  // The rival variant of a level run, as the game's A/B test sets it.
  std::optional<int> enemyVersion;
  std::optional<double> slope;
  // Window size in pixels, from "--size WxH".
  struct Size {
    int width = 0;
    int height = 0;
  };
  std::optional<Size> size;

  // Arguments without the program name; "--name value" and "--name=value" are both accepted.
  static CommandLine Parse(const std::vector<std::string>& args);
  static CommandLine Parse(int argc, const char* const* argv);
  static std::string Usage(const std::string& program);
};
