/*
 * Keeps the clock values in one shared state that the static methods of Time read and change.
 * BeginFrame advances the frame clocks; BeginFixedStep and EndFixedStep bracket a fixed step,
 * during which DeltaTime reports the fixed length instead of the frame's. There is no locking.
 */
#include "engine/Time.h"

#include <algorithm>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;

struct TimeState {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1;
  double gameTime = 0;
  double fixedTime = 0;
  double unscaledTime = 0;
  double virtualRealtime = 0;
  long frameCount = 0;
  bool inFixedStep = false;
  bool realClock = false;
  int targetFrameRate = -1;
  Clock::time_point start = Clock::now();
};
// Built on first use, which is also when `start` is taken.
TimeState& State() {
  static TimeState s;
  return s;
}
}  // namespace

float Time::DeltaTime() { return State().inFixedStep ? State().fixedDeltaTime : State().deltaTime; }
float Time::UnscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return State().fixedDeltaTime; }
// A zero or negative step becomes 0.0001 s, so fixed time keeps moving forward.
void Time::SetFixedDeltaTime(float seconds) { State().fixedDeltaTime = std::max(seconds, 1e-4f); }
float Time::MaximumDeltaTime() { return State().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) { State().maximumDeltaTime = std::max(seconds, 1e-4f); }
double Time::GameTime() { return State().gameTime; }
double Time::FixedTime() { return State().fixedTime; }
double Time::UnscaledTime() { return State().unscaledTime; }
float Time::TimeScale() { return State().timeScale; }
// 0 stops game time while unscaled time runs on; negative scales become 0, so game time cannot run
// backwards.
void Time::SetTimeScale(float scale) { State().timeScale = std::max(scale, 0.0f); }
long Time::FrameCount() { return State().frameCount; }
bool Time::InFixedStep() { return State().inFixedStep; }
int Time::TargetFrameRate() { return State().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }

double Time::RealtimeSinceStartup() {
  auto& s = State();
  if (!s.realClock) return s.virtualRealtime;
  return std::chrono::duration<double>(Clock::now() - s.start).count();
}

void Time::BeginFrame(double unscaledDelta) {
  auto& s = State();
  // The virtual clock follows the measured frame, before the clamp, like a wall clock would.
  s.virtualRealtime += std::max(unscaledDelta, 0.0);
  // The clamp comes before scaling. With the default maximum and a scale of 2, a 0.5 s frame adds
  // 0.5 to the virtual clock, about 0.333 to unscaled time and about 0.667 to game time.
  double dt = std::clamp(unscaledDelta, 0.0, (double)s.maximumDeltaTime);
  s.unscaledDeltaTime = (float)dt;
  s.deltaTime = (float)(dt * s.timeScale);
  s.unscaledTime += dt;
  s.gameTime += dt * s.timeScale;
  ++s.frameCount;
}

void Time::BeginFixedStep() {
  auto& s = State();
  s.inFixedStep = true;
  s.fixedTime += s.fixedDeltaTime;
}

void Time::EndFixedStep() { State().inFixedStep = false; }

void Time::UseRealClock(bool real) { State().realClock = real; }

// Also takes a new `start` and returns to the virtual clock, so a windowed run would have to call
// UseRealClock(true) again.
void Time::Reset() { State() = TimeState{}; }
