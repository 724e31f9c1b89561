/*
 * Checks the frame loop of Application in headless mode, where each frame advances the time by a
 * fixed frameDelta. Roots and hooks write to a shared trace or count their calls, and the tests
 * compare the order and the counts after RunFrame, Run or RunThen. They cover the order of phases,
 * the number of fixed steps, errors thrown in callbacks, and roots that join or go away while the
 * loop is running.
 */
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace {
// Logs each callback under its own name, so that several roots can share one trace. With
// throwInUpdate set, Update still writes its entry before it throws.
struct Recorder : Application::Root {
  std::vector<std::string>* trace;
  std::string name;
  bool throwInUpdate = false;
  Recorder(std::vector<std::string>* t, std::string n) : trace(t), name(std::move(n)) {}
  void Start() override { trace->push_back(name + ".Start"); }
  void FixedUpdate() override { trace->push_back(name + ".Fixed dt=" + std::to_string(Time::DeltaTime())); }
  void Update() override {
    trace->push_back(name + ".Update");
    if (throwInUpdate) throw std::runtime_error(name + " failed");
  }
  void LateUpdate() override { trace->push_back(name + ".Late"); }
};

struct Counter : Application::Root {
  int fixed = 0, frames = 0;
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++frames; }
};

// The trace pointer has no initial value, so a test must set it before the component is destroyed.
struct Doomed : Component {
  std::vector<std::string>* trace;
  void OnDestroy() override { trace->push_back("destroyed"); }
};

Application::Settings Headless(double frameDelta = 1.0 / 60.0, int maxSteps = 8) {
  Application::Settings s;
  s.headless = true;
  s.frameDelta = frameDelta;
  s.maxFixedStepsPerFrame = maxSteps;
  return s;
}
}  // namespace

TEST(Application, AFrameRunsItsPhasesInOrder) {
  std::vector<std::string> trace;
  // The frame is as long as one fixed step of 0.02 s, so exactly one Fixed entry is due.
  Application app(Headless(0.02));
  Recorder root(&trace, "main");
  app.AddRoot(&root);
  Node scene("scene");
  auto* doomed = scene.AddChild("doomed")->AddComponent<Doomed>();
  doomed->trace = &trace;
  app.hooks.pollInput = [&] {
    trace.push_back("input");
    return true;
  };
  app.hooks.physicsStep = [&] { trace.push_back("physics"); };
  app.hooks.render = [&] {
    trace.push_back("render");
    // Asked for during render, yet "destroyed" is expected after main.Late: the node lives on
    // until the end of the frame.
    Node::Destroy(doomed->GetNode());
  };
  // The coroutine reaches its captures through this lambda object, so the lambda needs a name that
  // outlives the frames; a temporary would leave them dangling.
  auto routine = [&]() -> Co {
    for (;;) {
      // Waits before the first entry, so starting the routine adds nothing to the trace ahead of
      // the frame.
      co_await NextFrame{};
      trace.push_back("routine");
    }
  };
  app.Routines().Start(routine());
  app.RunFrame();
  EXPECT_EQ(trace, (std::vector<std::string>{"main.Start", "input", "main.Fixed dt=0.020000", "physics", "main.Update",
                                             "routine", "render", "main.Late", "destroyed"}));
  EXPECT_EQ(scene.ChildCount(), 0);
}

TEST(Application, FixedStepsDrainTheAccumulatorWithACap) {
  struct Case {
    double frameDelta;
    float timeScale;
    int maxSteps;
    int frames;
    int expectedSteps;
  };
  // Steps are the scaled time over 0.02 s unless the cap cuts them. At half speed 60 frames of
  // 1/60 s give 0.5 s, thus 25 steps, and 0.1 s frames give 5 steps each, thus 15 in three frames.
  const Case cases[] = {
      {1.0 / 60.0, 1.0f, 8, 60, 50},  // one second at 0.02 s
      {0.02, 1.0f, 8, 10, 10},
      {0.1, 1.0f, 8, 3, 15},
      {0.3, 1.0f, 4, 2, 8},         // 15 due per frame, cut at 4, the rest dropped
      {1.0 / 60.0, 0.5f, 8, 60, 25},
      {1.0 / 60.0, 0.0f, 8, 60, 0},
  };
  for (const Case& c : cases) {
    Application app(Headless(c.frameDelta, c.maxSteps));
    Time::SetTimeScale(c.timeScale);
    Counter counter;
    app.AddRoot(&counter);
    EXPECT_EQ(app.Run(c.frames), c.frames);
    EXPECT_EQ(counter.fixed, c.expectedSteps) << c.frameDelta << " x" << c.timeScale;
    EXPECT_EQ(counter.frames, c.frames);
    // The count starts again from zero with every new Application.
    EXPECT_EQ(Time::FrameCount(), c.frames);
    // A frame counts for at most 1/3 s here, while the real time below is not cut.
    EXPECT_NEAR(Time::UnscaledTime(), c.frames * std::min(c.frameDelta, 1.0 / 3.0), 1e-9);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), c.frames * c.frameDelta, 1e-9);  // virtual clock
    // Steps dropped by the cap do not hold the game time back: two frames of 0.3 s make 0.6 s,
    // though their 8 steps cover only 0.16 s.
    EXPECT_NEAR(Time::GameTime(), Time::UnscaledTime() * c.timeScale, 1e-9);
  }
}

TEST(Application, AnErrorInACallbackEndsThatCallbackOnly) {
  LogCapture log;
  std::vector<std::string> trace;
  Application app(Headless(0.01));
  Recorder a(&trace, "a"), b(&trace, "b");
  a.throwInUpdate = true;
  app.AddRoot(&a);
  app.AddRoot(&b);
  app.hooks.render = [] { throw std::runtime_error("render failed"); };
  app.Run(2);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "b.Update"), 2);
  // The root that threw in Update still gets its LateUpdate in the same frame.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.Late"), 2);
  EXPECT_TRUE(log.Contains("a failed", LogType::Exception));
  EXPECT_TRUE(log.Contains("render failed", LogType::Exception));
  // Two frames, each with one error from a's Update and one from render.
  EXPECT_EQ(log.Count(LogType::Exception), 4);
}

TEST(Application, RootsJoinAtTheNextFrameAndLeaveWhenDestroyed) {
  std::vector<std::string> trace;
  Application app(Headless());
  EXPECT_EQ(Application::Current(), &app);
  auto late = std::make_unique<Recorder>(&trace, "late");
  struct Adder : Application::Root {
    std::function<void()> onUpdate;
    void Update() override { onUpdate(); }
  } adder;
  adder.onUpdate = [&] {
    // The adder runs in every frame, so this guard matters once late has been reset.
    if (late) {
      app.AddRoot(late.get());
      app.AddRoot(late.get());  // twice is once
    }
  };
  app.AddRoot(&adder);
  app.RunFrame();
  // Added during Update of the first frame, so nothing of it runs until the second.
  EXPECT_TRUE(trace.empty());
  app.RunFrame();
  EXPECT_EQ(trace.front(), "late.Start");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "late.Update"), 1);
  late.reset();  // its destructor takes it out of the loop
  app.RunFrame();
  int quitAt = 0;
  // The third poll returns false. Run still counts that frame and so returns 3.
  app.hooks.pollInput = [&] { return ++quitAt < 3; };
  EXPECT_EQ(app.Run(100), 3);
  EXPECT_TRUE(app.QuitRequested());
}

TEST(Application, ARootDestroyedByAnotherRootsStartIsNotStarted) {
  std::vector<std::string> trace;
  Application app(Headless());
  auto victim = std::make_unique<Recorder>(&trace, "victim");
  struct Killer : Application::Root {
    std::function<void()> onStart;
    void Start() override { onStart(); }
  } killer;
  // Both roots are waiting to start when the first one deletes the second, so the loop must not go
  // on to a root that has just gone.
  killer.onStart = [&] { victim.reset(); };
  app.AddRoot(&killer);
  app.AddRoot(victim.get());
  app.RunFrame();
  // A second frame shows that the victim is not started later either.
  app.RunFrame();
  EXPECT_TRUE(trace.empty());
}

TEST(Application, ARootAddedDuringStartStartsInTheNextFrame) {
  std::vector<std::string> trace;
  Application app(Headless());
  Recorder late(&trace, "late");
  struct Adder : Application::Root {
    std::function<void()> onStart;
    void Start() override { onStart(); }
  } adder;
  // Adds to the roots while the loop is starting them; the newcomer must wait for the next frame.
  adder.onStart = [&] { app.AddRoot(&late); };
  app.AddRoot(&adder);
  app.RunFrame();
  EXPECT_TRUE(trace.empty());
  app.RunFrame();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "late.Start");
}

// RunThen calls its continuation once, after the last frame (on the desktop before it returns),
// and a quit asked for during the frames ends them early just as Run does.
TEST(Application, RunThenFinishesAfterTheLastFrame) {
  for (bool quitEarly : {false, true}) {
    Application app(Headless());
    Counter counter;
    app.AddRoot(&counter);
    if (quitEarly) app.hooks.render = [&] {
      // Update has already counted this frame when render runs, so quitting at 3 ends the run with
      // 3 frames.
      if (counter.frames == 3) app.Quit();
    };
    int finished = 0, framesWhenFinished = -1;
    app.RunThen(10, [&] {
      ++finished;
      framesWhenFinished = counter.frames;
    });
    EXPECT_EQ(finished, 1) << quitEarly;
    EXPECT_EQ(framesWhenFinished, quitEarly ? 3 : 10);
  }
}
