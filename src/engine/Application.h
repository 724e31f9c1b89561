#pragma once
// The main loop. Each frame: Start of newly added roots, poll input, fixed steps drained from an
// accumulator (each: the roots' FixedUpdate, then the physics hook), the roots' Update, the
// routines' tick, render, the roots' LateUpdate, then deferred destruction. Headless runs use
// a virtual clock with a fixed frame delta and no window; windowed runs measure the wall clock.
#include <functional>
#include <vector>

#include "engine/CoRunner.h"

class Application {
 public:
  // An object the engine drives itself (the game's driver, the system service, the input
  // components); everything else is called by its owner. Leaves the loop when destroyed.
  class Root {
   public:
    virtual ~Root();
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
  };

  struct Settings {
    bool headless = true;
    // Frame length of the virtual clock, and of the first windowed frame.
    double frameDelta = 1.0 / 60.0;
    // Fixed steps beyond this in one frame are dropped, so a slow frame cannot snowball.
    int maxFixedStepsPerFrame = 8;
  };

  // The executable wires the platform in through these; each is optional.
  struct Hooks {
    // Gathers the frame's input; false means the user asked to quit.
    std::function<bool()> pollInput;
    // Called in every fixed step after the roots' FixedUpdate.
    std::function<void()> physicsStep;
    std::function<void()> render;
  };

  // Making an application starts Time afresh (frame 0, time 0, default fixed step).
  Application();
  explicit Application(Settings settings);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application that is running now (the last one made), or nullptr.
  static Application* Current();

  // A root added during a frame gets Start at the beginning of the next one, then the callbacks.
  void AddRoot(Root* root);
  void RemoveRoot(Root* root);

  Hooks hooks;
  CoRunner& Routines() { return routines; }
  const Settings& GetSettings() const { return settings; }

  // Runs frames until Quit(), the input hook reports a quit, or maxFrames (when >= 0) have run;
  // returns the number of frames run. Blocks: a windowed run in the browser takes RunThen.
  long Run(long maxFrames = -1);
  // Run, then `finished`. A windowed run in the browser returns at once instead: the frames run
  // as the page's animation-frame callbacks and `finished` after the last one, so that whatever
  // they use must outlive the caller.
  void RunThen(long maxFrames, std::function<void()> finished);
  void RunFrame();
  void Quit() { quitRequested = true; }
  bool QuitRequested() const { return quitRequested; }

 private:
  template <class F>
  static void Guarded(F&& f);
  template <class F>
  void ForEachRoot(F&& f);
  double NextFrameDelta();

  Settings settings;
  CoRunner routines;
  std::vector<Root*> roots;
  std::vector<Root*> pending;
  double accumulator = 0;
  double lastFrameStart = -1;
  int iterating = 0;
  bool quitRequested = false;
};
