// The game's executable: reads the options and hands them to the program, which finds the assets
// and the data folder, wires the window, renderer and input into the main loop, and runs it
// windowed or headless.
#include <chrono>
#include <cstdio>
#include <memory>

#include "Program.h"
#include "engine/CommandLine.h"

int main(int argc, char** argv) {
  auto processStart = Program::Clock::now();
  CommandLine options;
  try {
    options = CommandLine::Parse(argc, argv);
  } catch (const CommandLine::Error& e) {
    return Program::UsageError(e.what());
  }
  if (options.help) {
    std::fputs(CommandLine::Usage("tensewalk").c_str(), stdout);
    return 0;
  }
  // On the heap: in the browser this returns before the first frame, and the program lives on in
  // the page's callbacks; on the desktop the whole run is over when Launch returns.
  auto program = std::make_shared<Program>(std::move(options), processStart);
  program->Launch();
  return program->ExitStatus();
}
