// The game's executable: reads the options, finds the assets and the data folder, wires the
// window, renderer and input into the main loop, and runs it windowed or headless.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/CommandLine.h"
#include "engine/DataDirectory.h"
#include "engine/Log.h"
#include "engine/LogFile.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Gui.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "HudScene.h"
#include "ManBenchScene.h"
#include "TestScene.h"
#include "framework/ads/AdSdkStandIn.h"
#include "game/GameScene.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/LevelTable.h"
#include "game/Main.h"

namespace {
using Clock = std::chrono::steady_clock;

// Portrait, like the phones the game is made for.
constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;

// ImGui's pointer, in window pixels from the top-left, from the game's own input state so that
// scripted input reaches the widgets too; the first touch wins over the mouse.
void StartGuiFrame() {
  bool touching = Input::TouchCount() > 0;
  Vector2 p = touching ? Input::GetTouch(0).position : Input::MousePosition();
  bool down = touching || Input::GetMouseButton(0);
  bool present = touching || Input::MousePresent();
  Vector2 topLeft = present ? Vector2(p.x, (float)Screen::Height() - 1 - p.y) : Vector2(-1, -1);
  Gui::NewFrame(Time::UnscaledDeltaTime(), topLeft, down);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tensewalk: %s\nTry 'tensewalk --help'.\n", message.c_str());
  return 2;
}

// A held finger in the middle of the screen, for bench runs without an input file.
constexpr const char* kHeldPointer = R"({"events": [{"t": 0, "type": "down", "id": 0, "x": 0.5, "y": 0.4}]})";

int Run(const CommandLine& options, Clock::time_point processStart) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  if (!options.dataDir.empty()) DataDirectory::Set(options.dataDir);
  // What a player sends with a bug report: the whole log, rotated in the data folder.
  LogFile logFile(DataDirectory::Path(), "tensewalk");
  if (!options.adStandIn.empty()) Velbo::HyperCasual::AdSdkStandIn::SetSettingsFile(options.adStandIn);

  const std::string& sceneName = options.scene;
  bool benchRun = sceneName == "manbench";
  ScriptedInput script;
  // A replay is pointer input recorded in the scripted input format.
  const std::string& inputFile = options.input.empty() ? options.replay : options.input;
  bool scripted = !inputFile.empty() || (benchRun && options.headless);
  if (scripted) {
    try {
      if (inputFile.empty()) {
        script.Parse(kHeldPointer, "held pointer");
      } else {
        script.Load(inputFile);
      }
    } catch (const std::exception& e) {
      return UsageError(e.what());
    }
  }

  // A level run plays the campaign from --level on through the level runner, which saves nothing;
  // without --level the game itself plays (with its saves), by the autopilot when asked. Both can
  // write a report.
  bool levelRun = !benchRun && (options.level || sceneName == "level");
  bool gameRun = !benchRun && !levelRun && (sceneName.empty() || sceneName == "game");
  std::unique_ptr<Node> scene;
  if (!levelRun && !benchRun && !gameRun) {
    if (sceneName != "test" && sceneName != "hud") return UsageError("unknown scene '" + sceneName + "'");
    scene = sceneName == "hud" ? HudScene::BuildBackdrop() : BuildTestScene();
  }
  if (options.slope && !benchRun) return UsageError("--slope needs --scene manbench");
  if (!options.man.empty() && !benchRun) return UsageError("--man needs --scene manbench");
  if (options.enemyVersion && !levelRun) return UsageError("--enemy-version needs --level");

  bool screenshot = !options.screenshot.empty();
  Application::Settings settings;
  // Screenshot runs draw, but on the virtual clock, so that the same options give the same image.
  settings.headless = options.headless || screenshot;
  Application app(settings);
  std::unique_ptr<HudScene> hud = sceneName == "hud" ? std::make_unique<HudScene>(app, *scene) : nullptr;

  std::unique_ptr<LevelRunner> runner;
  if (levelRun) {
    LevelRunner::Options runOptions;
    runOptions.screenWidth = kWindowWidth;
    runOptions.screenHeight = kWindowHeight;
    if (options.enemyVersion) {
      // The game's rival variants: template 12 from version 12 on, 11 at 11; the plain man walks in it.
      int version = *options.enemyVersion;
      runOptions.versions.enemy = version;
      if (version >= 11)
        runOptions.enemyPrefab = Resources::LoadTemplate(version >= 12 ? "Enemies/Enemy12" : "Enemies/Enemy11");
      runOptions.enemyManName = "Default";
    }
    // Installed first, so that the runner leaves the input polling to the hook below.
    app.hooks.pollInput = [] { return true; };
    runner = std::make_unique<LevelRunner>(app, runOptions);
    if (options.autopilot) runner->autopilot.emplace();
    auto table = LevelTable::Load("27");
    if (!table) return UsageError("LevelTable (27) not found.");
    runner->PlayTable(std::move(table), options.level.value_or(0));
    if (!runner->GetLevel()) return UsageError("level " + std::to_string(options.level.value_or(0)) + " not found");
  }
  std::unique_ptr<ManBenchScene> bench;
  if (benchRun) {
    bench = std::make_unique<ManBenchScene>((float)options.slope.value_or(0), (int)options.seed.value_or(0),
                                            options.man.empty() ? "Default" : options.man, kWindowWidth,
                                            kWindowHeight);
    app.AddRoot(bench.get());
  }
  std::unique_ptr<GameScene> game;
  if (gameRun) {
    game = std::make_unique<GameScene>(app, kWindowWidth, kWindowHeight);
    if (options.autopilot) game->autopilot.emplace();
  }
  Node* sceneRoot = runner ? &runner->Scene() : bench ? bench->SceneRoot() : game ? game->Root() : scene.get();

  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  if (!options.headless) {
    window = Window::Create(options.size ? options.size->width : kWindowWidth, options.size ? options.size->height : kWindowHeight, "Tensewalk");
    if (!window) return 1;
    renderer = Renderer::Create(*window);
    if (!renderer) return 1;
    // The game runs without widgets when ImGui cannot start; that is logged by Gui.
    Gui::Init(*window);
  }

  long lastFrame = options.frames ? *options.frames : (screenshot ? 1 : -1);
  bool screenshotOk = !screenshot;
  app.hooks.pollInput = [&] {
    Input::BeginFrame();
    bool open = true;
    if (window) {
      Screen::SetSize(window->Width(), window->Height());
      if (window->WindowWidth() > 0) Screen::SetPixelsPerPoint((float)window->Width() / (float)window->WindowWidth());
      open = window->PollEvents([](const SDL_Event& e) {
        Input::HandleSdlEvent(e);
        if (Gui::IsInitialized()) Gui::ProcessEvent(e);
      });
    }
    if (scripted) script.Apply(Time::UnscaledTime());
    if (runner) runner->PollInput();
    if (bench) bench->PollInput();
    if (game) game->PollInput();
    if (hud) hud->PollInput();
    // A game that cannot go on ends the run.
    if (game && !game->StopReason().empty()) open = false;
    // Before the frame update, so that widgets can draw from Update and from routines.
    if (Gui::IsInitialized()) StartGuiFrame();
    return open;
  };
  if (renderer) {
    app.hooks.render = [&] {
      int w = window->Width(), h = window->Height();
      if (game)
        game->Render(*renderer, w, h);
      else
        renderer->Render(sceneRoot, bench ? bench->GetCamera() : FindCamera(sceneRoot), w, h);
      if (Gui::IsInitialized()) Gui::Render();
      // The back buffer is read before Swap, which may discard it.
      if (screenshot && Time::FrameCount() == lastFrame) screenshotOk = renderer->SavePng(options.screenshot, w, h);
      window->Swap();
    };
  }

  if (lastFrame != 0) {
    app.RunFrame();
    if (options.verbose) {
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
      std::printf("Start-up: %.1f ms to the end of the first frame (%s)\n", ms, window ? "windowed" : "headless");
    }
    if (!game || game->StopReason().empty()) app.Run(lastFrame < 0 ? -1 : lastFrame - 1);
  }
  Preferences::SaveShared();
  if (game && !game->StopReason().empty()) {
    std::fprintf(stderr, "tensewalk: %s\n", game->StopReason().c_str());
    return 1;
  }
  if ((runner || game) && !options.report.empty()) {
    RunReport& report = runner ? runner->Report() : game->GetMain().Session()->Report();
    report.Finish(runner ? runner->GetLevel() : game->GetMain().CurrentLevel(),
                  runner ? runner->LevelIndex() : game->GetMain().CurrentLevelIndex());
    std::string error;
    if (!report.Write(options.report, &error)) {
      std::fprintf(stderr, "tensewalk: %s\n", error.c_str());
      return 1;
    }
  }
  if (bench && !options.report.empty()) {
    std::string error;
    if (!AtomicFile::Write(options.report, bench->ReportJson().dump(2) + "\n", &error)) {
      std::fprintf(stderr, "tensewalk: %s\n", error.c_str());
      return 1;
    }
  }
  if (bench) app.RemoveRoot(bench.get());
  if (Gui::IsInitialized()) Gui::Shutdown();
  return screenshotOk ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  auto processStart = Clock::now();
  CommandLine options;
  try {
    options = CommandLine::Parse(argc, argv);
  } catch (const CommandLine::Error& e) {
    return UsageError(e.what());
  }
  if (options.help) {
    std::fputs(CommandLine::Usage("tensewalk").c_str(), stdout);
    return 0;
  }
  try {
    return Run(options, processStart);
  } catch (const std::exception& e) {
    // Configuration that makes the game unplayable stops start-up with its message.
    std::fprintf(stderr, "tensewalk: %s\n", e.what());
    return 1;
  }
}
