#include "engine/Application.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/platform/BrowserLoop.h"

namespace {
Application* current = nullptr;

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Application::Root::~Root() {
  if (current) current->RemoveRoot(this);
}

Application::Application() : Application(Settings{}) {}

Application::Application(Settings s) : settings(s) {
  Time::Reset();
  Time::UseRealClock(!settings.headless);
  current = this;
}

Application::~Application() {
  routines.StopAll();
  if (current == this) current = nullptr;
}

Application* Application::Current() { return current; }

void Application::AddRoot(Root* root) {
  assert(root);
  if (!root) return;
  if (std::find(roots.begin(), roots.end(), root) != roots.end()) return;
  if (std::find(pending.begin(), pending.end(), root) != pending.end()) return;
  pending.push_back(root);
}

void Application::RemoveRoot(Root* root) {
  // Cleared rather than erased: the loop may be walking the list right now.
  std::replace(roots.begin(), roots.end(), root, (Root*)nullptr);
  std::replace(pending.begin(), pending.end(), root, (Root*)nullptr);
}

template <class F>
void Application::Guarded(F&& f) {
  // An error in one callback ends that callback only; the frame goes on.
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Exception("an engine callback ended by an exception of unknown type");
  }
}

template <class F>
void Application::ForEachRoot(F&& f) {
  ++iterating;
  for (size_t i = 0; i < roots.size(); ++i)
    if (Root* r = roots[i]) Guarded([&] { f(*r); });
  --iterating;
  if (iterating == 0) roots.erase(std::remove(roots.begin(), roots.end(), nullptr), roots.end());
}

double Application::NextFrameDelta() {
  if (settings.headless) return settings.frameDelta;
  double now = WallSeconds();
  double dt = lastFrameStart < 0 ? settings.frameDelta : now - lastFrameStart;
  lastFrameStart = now;
  return dt;
}

void Application::RunFrame() {
  Time::BeginFrame(NextFrameDelta());

  // Walked in place, so that a root destroyed by an earlier one's Start is cleared here by
  // RemoveRoot and skipped; roots added meanwhile wait for the next frame.
  size_t starting = pending.size();
  for (size_t i = 0; i < starting; ++i) {
    Root* r = std::exchange(pending[i], nullptr);
    if (!r) continue;
    roots.push_back(r);
    Guarded([&] { r->Start(); });
  }
  pending.erase(pending.begin(), pending.begin() + (std::ptrdiff_t)starting);

  if (hooks.pollInput) Guarded([&] {
      if (!hooks.pollInput()) quitRequested = true;
    });

  // The same clamp and scale as Time's frame delta, kept in double so that steps never drift.
  double fixed = Time::FixedDeltaTime();
  accumulator += Time::UnscaledDeltaTime() * (double)Time::TimeScale();
  int steps = 0;
  while (accumulator + 1e-9 >= fixed && steps < settings.maxFixedStepsPerFrame) {
    accumulator -= fixed;
    ++steps;
    Time::BeginFixedStep();
    ForEachRoot([](Root& r) { r.FixedUpdate(); });
    if (hooks.physicsStep) Guarded(hooks.physicsStep);
    Time::EndFixedStep();
  }
  if (accumulator + 1e-9 >= fixed) accumulator = std::fmod(accumulator, fixed);

  ForEachRoot([](Root& r) { r.Update(); });
  routines.Tick();
  if (hooks.render) Guarded(hooks.render);
  ForEachRoot([](Root& r) { r.LateUpdate(); });
  Node::FlushDestroyed();
}

long Application::Run(long maxFrames) {
  long frames = 0;
  while (!quitRequested && (maxFrames < 0 || frames < maxFrames)) {
    double start = WallSeconds();
    RunFrame();
    ++frames;
    int fps = Time::TargetFrameRate();
    if (!settings.headless && fps > 0) {
      double wait = 1.0 / fps - (WallSeconds() - start);
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }
  return frames;
}

void Application::RunThen(long maxFrames, std::function<void()> finished) {
#ifdef __EMSCRIPTEN__
  if (!settings.headless) {
    // The page draws and takes input only between frames, so the loop body becomes its
    // animation-frame callback, at the display's rate.
    BrowserLoop::Run(
        [this, maxFrames, frames = 0L]() mutable {
          if (quitRequested || (maxFrames >= 0 && frames >= maxFrames)) return false;
          RunFrame();
          ++frames;
          return true;
        },
        std::move(finished));
    return;
  }
#endif
  Run(maxFrames);
  if (finished) finished();
}
