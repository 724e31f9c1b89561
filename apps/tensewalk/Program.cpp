#include "Program.h"

#include <cstdio>
#include <string>

#include "HudScene.h"
#include "ManBenchScene.h"
#include "TestScene.h"
#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/DataDirectory.h"
#include "engine/LogFile.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/platform/PageState.h"
#include "engine/platform/PersistentStorage.h"
#include "engine/render/Camera.h"
#include "engine/render/Gui.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "framework/ads/AdSdkStandIn.h"
#include "game/GameScene.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/LevelTable.h"
#include "game/Main.h"
#include "game/men/Man.h"
#include "game/SaveData.h"

namespace {
// Portrait, like the phones the game is made for.
constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;

// A held finger in the middle of the screen, for bench runs without an input file.
constexpr const char* kHeldPointer = R"({"events": [{"t": 0, "type": "down", "id": 0, "x": 0.5, "y": 0.4}]})";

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

// Configuration that makes the game unplayable stops it with its message.
int Fatal(const std::string& message) {
  std::fprintf(stderr, "tensewalk: %s\n", message.c_str());
  return 1;
}
}  // namespace

int Program::UsageError(const std::string& message) {
  std::fprintf(stderr, "tensewalk: %s\nTry 'tensewalk --help'.\n", message.c_str());
  return 2;
}

Program::Program(CommandLine options_, Clock::time_point processStart_)
    : options(std::move(options_)), processStart(processStart_) {}

Program::~Program() = default;

template <class F>
void Program::Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    exitStatus = Fatal(e.what());
  }
}

void Program::Launch() {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  if (!options.dataDir.empty()) DataDirectory::Set(options.dataDir);
  // The callbacks hold the program: in the browser they run after main() has returned.
  PersistentStorage::Open(DataDirectory::Path(), [self = shared_from_this()] {
    self->Guarded([&] {
      if (self->Start()) self->StartLoop();
    });
  });
}

bool Program::Start() {
  if (!SetUp()) return false;
  if (lastFrame != 0) {
    app->RunFrame();
    if (options.verbose) {
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
      std::printf("Start-up: %.1f ms to the end of the first frame (%s)\n", ms, window ? "windowed" : "headless");
    }
    if (!game || game->StopReason().empty()) return true;
  }
  Finish();
  return false;
}

void Program::StartLoop() {
  app->RunThen(lastFrame < 0 ? -1 : lastFrame - 1, [self = shared_from_this()] { self->Guarded([&] { self->Finish(); }); });
}

bool Program::SetUp() {
  // What a player sends with a bug report: the whole log, rotated in the data folder.
  logFile = std::make_unique<LogFile>(DataDirectory::Path(), "tensewalk");
  if (!options.adStandIn.empty()) Velbo::HyperCasual::AdSdkStandIn::SetSettingsFile(options.adStandIn);

  const std::string& sceneName = options.scene;
  bool benchRun = sceneName == "manbench";
  // A replay is pointer input recorded in the scripted input format.
  const std::string& inputFile = options.input.empty() ? options.replay : options.input;
  scripted = !inputFile.empty() || (benchRun && options.headless);
  if (scripted) {
    try {
      if (inputFile.empty()) {
        script.Parse(kHeldPointer, "held pointer");
      } else {
        script.Load(inputFile);
      }
    } catch (const std::exception& e) {
      exitStatus = UsageError(e.what());
      return false;
    }
  }

  // A level run plays the campaign from --level on through the level runner, which saves nothing;
  // without --level the game itself plays (with its saves), by the autopilot when asked. Both can
  // write a report.
  bool levelRun = !benchRun && (options.level || sceneName == "level");
  bool gameRun = !benchRun && !levelRun && (sceneName.empty() || sceneName == "game");
  if (!levelRun && !benchRun && !gameRun) {
    if (sceneName != "test" && sceneName != "hud") {
      exitStatus = UsageError("unknown scene '" + sceneName + "'");
      return false;
    }
    scene = sceneName == "hud" ? HudScene::BuildBackdrop() : BuildTestScene();
  }
  if (options.slope && !benchRun) {
    exitStatus = UsageError("--slope needs --scene manbench");
    return false;
  }
  if (!options.man.empty() && !benchRun && !levelRun) {
    exitStatus = UsageError("--man needs --scene manbench or --level N");
    return false;
  }
  if (options.enemyVersion && !levelRun) {
    exitStatus = UsageError("--enemy-version needs --level");
    return false;
  }

  screenshot = !options.screenshot.empty();
  screenshotOk = !screenshot;
  Application::Settings settings;
  // Screenshot runs draw, but on the virtual clock, so that the same options give the same image.
  settings.headless = options.headless || screenshot;
  app = std::make_unique<Application>(settings);
  if (sceneName == "hud") hud = std::make_unique<HudScene>(*app, *scene);

  if (levelRun) {
    LevelRunner::Options runOptions;
    runOptions.screenWidth = kWindowWidth;
    runOptions.screenHeight = kWindowHeight;
    if (!options.man.empty()) {
      if (!Man::Load(options.man)) {
        exitStatus = UsageError("no man template Men/" + options.man);
        return false;
      }
      runOptions.manName = options.man;
    }
    if (options.enemyVersion) runOptions.UseEnemyVersion(*options.enemyVersion);
    // Seeded, so that the same options give the same run, the rival's drop points included.
    runOptions.randomSeed = (uint32_t)options.seed.value_or(0);
    // Installed first, so that the runner leaves the input polling to the hook below.
    app->hooks.pollInput = [] { return true; };
    runner = std::make_unique<LevelRunner>(*app, runOptions);
    if (options.autopilot) runner->autopilot.emplace();
    auto table = LevelTable::Load("27");
    if (!table) {
      exitStatus = UsageError("LevelTable (27) not found.");
      return false;
    }
    runner->PlayTable(std::move(table), options.level.value_or(0));
    if (!runner->GetLevel()) {
      exitStatus = UsageError("level " + std::to_string(options.level.value_or(0)) + " not found");
      return false;
    }
  }
  if (benchRun) {
    bench = std::make_unique<ManBenchScene>((float)options.slope.value_or(0), (int)options.seed.value_or(0),
                                            options.man.empty() ? "Default" : options.man, kWindowWidth,
                                            kWindowHeight);
    app->AddRoot(bench.get());
  }
  if (gameRun) {
    game = std::make_unique<GameScene>(*app, kWindowWidth, kWindowHeight);
    if (options.autopilot) game->autopilot.emplace();
  }
  sceneRoot = runner ? &runner->Scene() : bench ? bench->SceneRoot() : game ? game->Root() : scene.get();

  if (!options.headless) {
    window = Window::Create(options.size ? options.size->width : kWindowWidth,
                            options.size ? options.size->height : kWindowHeight, "Tensewalk");
    if (!window) {
      exitStatus = 1;
      return false;
    }
    renderer = Renderer::Create(*window);
    if (!renderer) {
      exitStatus = 1;
      return false;
    }
    // The game runs without widgets when ImGui cannot start; that is logged by Gui.
    Gui::Init(*window);
  }

  lastFrame = options.frames ? *options.frames : (screenshot ? 1 : -1);
  WireHooks();
  PublishPageState();
  return true;
}

void Program::WireHooks() {
  app->hooks.pollInput = [this] {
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
    app->hooks.render = [this] {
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
}

// The player's progress as the page sees it: the level being played and how far along it the man
// is, the saved frontier and money, and the run's report (its first clear among the rest).
void Program::PublishPageState() {
  if (!game) return;
  PageState::Publish([this] {
    Main& main = game->GetMain();
    Json state = Json::object();
    state["level"] = main.CurrentLevelIndex();
    state["progress"] = main.CurrentLevel() ? main.CurrentLevel()->Progress() : 0.0f;
    state["savedLevel"] = main.GetSaveData().LevelIndex();
    state["money"] = main.GetSaveData().Money();
    state["holdHint"] = main.HoldHintVisible();
    if (main.Session()) state["report"] = Json::parse(main.Session()->Report().ToJsonText());
    return state;
  });
}

void Program::Finish() {
  // The page's look into the game ends with the frames.
  PageState::Publish(nullptr);
  Preferences::SaveShared();
  if (game && !game->StopReason().empty()) {
    exitStatus = Fatal(game->StopReason());
    return;
  }
  if ((runner || game) && !options.report.empty()) {
    RunReport& report = runner ? runner->Report() : game->GetMain().Session()->Report();
    report.Finish(runner ? runner->GetLevel() : game->GetMain().CurrentLevel(),
                  runner ? runner->LevelIndex() : game->GetMain().CurrentLevelIndex());
    std::string error;
    if (!report.Write(options.report, &error)) {
      exitStatus = Fatal(error);
      return;
    }
  }
  if (bench && !options.report.empty()) {
    std::string error;
    if (!AtomicFile::Write(options.report, bench->ReportJson().dump(2) + "\n", &error)) {
      exitStatus = Fatal(error);
      return;
    }
  }
  if (bench) app->RemoveRoot(bench.get());
  if (Gui::IsInitialized()) Gui::Shutdown();
  exitStatus = screenshotOk ? 0 : 1;
}
