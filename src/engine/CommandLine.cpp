/*
 * Turns the argument list into a CommandLine value through two lookup tables, one for options that
 * stand alone and one for options that take a value. The argc/argv overload copies its strings and
 * hands them to the vector overload, whose loop looks up each name and runs the handler that
 * writes into the result. Number handlers convert through ParseNumber and then check their own
 * ranges. A failure leaves by throwing Error, so the caller never receives a half-filled result.
 * Checks that involve two options wait until the loop is done, which makes them independent of
 * argument order.
 */
#include "engine/CommandLine.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace {
// Converts the whole text or throws. from_chars skips no leading spaces and takes no plus sign, so
// " 12" and "+12" are refused, as is a number outside the range of T or a minus sign when T is
// unsigned.
template <class T>
T ParseNumber(const std::string& option, const std::string& text, const char* what) {
  T value{};
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, value);
  // The pointer test catches trailing characters: "12x" converts to 12 without an error code but
  // stops at the x, short of the end.
  if (text.empty() || r.ec != std::errc() || r.ptr != end)
    throw CommandLine::Error("option " + option + " expects " + what + ", got '" + text + "'");
  return value;
}
}  // namespace

CommandLine CommandLine::Parse(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Starts at 1 because argv[0] holds the program name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(args);
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
  CommandLine c;
  using Flag = std::function<void()>;
  using Valued = std::function<void(const std::string& name, const std::string& value)>;
  // The handlers capture c by reference, so both tables are built anew for each call and must not
  // outlive it.
  const std::map<std::string, Flag> flags = {
      {"--help", [&] { c.help = true; }},
      {"-h", [&] { c.help = true; }},
      {"--headless", [&] { c.headless = true; }},
      {"--verbose", [&] { c.verbose = true; }},
      {"--autopilot", [&] { c.autopilot = true; }},
  };
  // Builds a handler that stores into one text field. The field is captured by reference and has
  // to outlive the handler, which holds for the members of c. Empty values are refused; the
  // screenshot checks after the loop read an empty string as "not given".
  auto text = [](std::string& field) {
    return [&field](const std::string& name, const std::string& v) {
      if (v.empty()) throw Error("option " + name + " expects a non-empty value");
      field = v;
    };
  };
  const std::map<std::string, Valued> valued = {
      {"--frames",
       [&](const std::string& n, const std::string& v) {
         long f = ParseNumber<long>(n, v, "a whole number of frames");
         if (f < 0) throw Error("option " + n + " expects a number of frames of 0 or more, got '" + v + "'");
         c.frames = f;
       }},
      {"--seed", [&](const std::string& n, const std::string& v) { c.seed = ParseNumber<std::uint64_t>(n, v, "an unsigned integer"); }},
      {"--level",
       [&](const std::string& n, const std::string& v) {
         int l = ParseNumber<int>(n, v, "a level index");
         if (l < 0) throw Error("option " + n + " expects a level index of 0 or more, got '" + v + "'");
         c.level = l;
       }},
      {"--enemy-version",
       [&](const std::string& n, const std::string& v) {
         int e = ParseNumber<int>(n, v, "a version number");
         if (e < 0) throw Error("option " + n + " expects a version of 0 or more, got '" + v + "'");
         c.enemyVersion = e;
       }},
      {"--slope",
       [&](const std::string& n, const std::string& v) {
         double d = ParseNumber<double>(n, v, "a number");
         // from_chars also accepts "inf" and "nan" for a double, so a successful conversion is not
         // enough here.
         if (!std::isfinite(d)) throw Error("option " + n + " expects a finite number, got '" + v + "'");
         c.slope = d;
       }},
      {"--size",
       [&](const std::string& n, const std::string& v) {
         // Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" leaves "960x2"
         // for the height, which ParseNumber refuses.
         size_t x = v.find('x');
         if (x == std::string::npos) throw Error("option " + n + " expects WIDTHxHEIGHT, got '" + v + "'");
         int w = ParseNumber<int>(n, v.substr(0, x), "WIDTHxHEIGHT");
         int h = ParseNumber<int>(n, v.substr(x + 1), "WIDTHxHEIGHT");
         if (w < 1 || h < 1 || w > 8192 || h > 8192)
           throw Error("option " + n + " expects a size from 1x1 to 8192x8192, got '" + v + "'");
         c.size = Size{w, h};
       }},
      {"--screenshot", text(c.screenshot)},
      {"--input", text(c.input)},
      {"--data-dir", text(c.dataDir)},
      {"--ad-standin", text(c.adStandIn)},
      {"--scene", text(c.scene)},
      {"--man", text(c.man)},
      {"--report", text(c.report)},
      {"--replay", text(c.replay)},
  };

  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string name = arg, value;
    bool inlineValue = false;
    // Only arguments that begin with two dashes are split, and only at the first equals sign:
    // "--input=a=b" gives the name "--input" and the value "a=b". "-h=1" stays whole and ends as
    // an unknown option.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    if (auto f = flags.find(name); f != flags.end()) {
      // The flag rather than the text of value is tested, so "--help=" is refused too.
      if (inlineValue) throw Error("option " + name + " takes no value");
      f->second();
    } else if (auto v = valued.find(name); v != valued.end()) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) throw Error("option " + name + " needs a value");
        // Takes the next argument whatever it looks like, which lets "--slope -5" work; it also
        // means "--input --help" reads "--help" as the file name. Advancing i keeps the loop from
        // parsing the value again as an option.
        value = args[++i];
      }
      // A repeated option runs its handler again, so the last value wins.
      v->second(name, value);
    } else if (arg.rfind("-", 0) == 0) {
      throw Error("unknown option '" + arg + "'");
    } else {
      throw Error("unexpected argument '" + arg + "'");
    }
  }
  if (c.headless && !c.screenshot.empty())
    throw Error("--screenshot needs a renderer and cannot be combined with --headless");
  // Only an explicit 0 is refused; with frames unset the optional is empty and the check passes.
  if (!c.screenshot.empty() && c.frames && *c.frames == 0) throw Error("--screenshot needs at least one frame");
  return c;
}

// This text is written by hand and not built from the tables in Parse, so a new or changed option
// has to be edited in both places.
std::string CommandLine::Usage(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "  --help              show this text and exit\n"
         "  --headless          run without a window on a virtual clock\n"
         "  --frames N          run N frames, then exit\n"
         "  --screenshot FILE   write the last frame (frame N of --frames, else 1) as PNG, then exit\n"
         "  --input FILE        play scripted input from FILE\n"
         "  --data-dir DIR      keep preferences and logs in DIR\n"
         "  --ad-standin FILE   settings of the local advertisement SDK (fill rate, latency, failures)\n"
         "  --verbose           print start-up timings\n"
         "  --seed N            perturbs the man's start pose in the bench scene; seeds where a level\n"
         "                      run's rival drops in (0 when not given)\n"
         "  --level N           play the campaign from level index N (without the game's progress)\n"
         "  --autopilot         let the built-in autopilot play\n"
         "  --enemy-version N   with --level: the rival variant (11: a rival from level index 4, 12: from 1)\n"
         "  --scene NAME        game (default), manbench (one man on flat ground), test (renderer test scene),\n"
         "                      hud (the play screen's widgets)\n"
         "  --size WxH          window size in pixels (default 540x960)\n"
         "  --slope D           tilt of the bench scene's ground in degrees (uphill)\n"
         "  --man NAME          the man of the bench scene or of a --level run (a template under Men/;\n"
         "                      default Default)\n"
         "  --report FILE       write a run report to FILE\n"
         "  --replay FILE       replay pointer input recorded in FILE (the --input format)\n"
         "Environment:\n"
         "  TW_ASSETS=DIR       read the game's resources from DIR instead of the assets folder\n"
         "                      beside the executable or in the source tree it was built from\n"
         "Files: preferences and the log (tensewalk.log, older ones tensewalk.1.log ...) are kept in\n"
         "--data-dir, else $XDG_DATA_HOME/tensewalk, else ~/.local/share/tensewalk.\n";
}
