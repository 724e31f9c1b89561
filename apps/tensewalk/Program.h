#pragma once
// One run of the executable: the options, and the window, scene and main loop made from them.
// It lives on the heap, because in the browser main() returns before the first frame and the
// frames, run as the page's callbacks, go on using it.
#include <chrono>
#include <memory>
#include <string>

#include "engine/CommandLine.h"
#include "engine/input/ScriptedInput.h"

class Application;
class GameScene;
class HudScene;
class LevelRunner;
class LogFile;
class ManBenchScene;
class Node;
class Renderer;
class Window;

class Program : public std::enable_shared_from_this<Program> {
 public:
  using Clock = std::chrono::steady_clock;

  Program(CommandLine options, Clock::time_point processStart);
  ~Program();

  // Opens the data folder's storage, then sets up and runs the frames. On the desktop everything
  // has run when this returns; in the browser the frames run later and the program keeps itself
  // alive until they end.
  void Launch();
  // The process's exit status once the run is over (0 before).
  int ExitStatus() const { return exitStatus; }
  // Prints a usage error; returns the exit status for it.
  static int UsageError(const std::string& message);

 private:
  // Sets up the run and its first frame; false when the run ends there (exitStatus is set).
  bool Start();
  void StartLoop();
  // After the last frame: saves, writes the reports, sets exitStatus.
  void Finish();
  bool SetUp();
  void WireHooks();
  void PublishPageState();
  // Runs f; an exception ends the run with its message (exit status 1).
  template <class F>
  void Guarded(F&& f);

  CommandLine options;
  Clock::time_point processStart;
  int exitStatus = 0;

  bool scripted = false;
  bool screenshot = false;
  bool screenshotOk = true;
  long lastFrame = -1;
  // Declared in the order of making: destroyed in reverse, the loop before the scene it drives.
  std::unique_ptr<LogFile> logFile;
  ScriptedInput script;
  std::unique_ptr<Node> scene;
  std::unique_ptr<Application> app;
  std::unique_ptr<HudScene> hud;
  std::unique_ptr<LevelRunner> runner;
  std::unique_ptr<ManBenchScene> bench;
  std::unique_ptr<GameScene> game;
  Node* sceneRoot = nullptr;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
};
