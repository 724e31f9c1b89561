#pragma once
// The engine's clock, advanced once per frame by the main loop. Game time is scaled by
// TimeScale(); unscaled time is not. Times are in seconds.
//
// RealtimeSinceStartup() follows the wall clock in windowed runs and the virtual clock (the sum
// of the unscaled frame deltas) in headless runs, so that headless runs repeat exactly.
class Time {
 public:
  // Inside a fixed step this is FixedDeltaTime(), as physics code expects.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  // Upper bound of one frame's delta, so that a stall does not jump the game ahead.
  static float MaximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  // Game time at the start of this frame, and the time of the current fixed step.
  static double GameTime();
  static double FixedTime();
  static double UnscaledTime();
  static float TimeScale();
  static void SetTimeScale(float scale);
  // Frames begun since start-up; the first frame is 1.
  static long FrameCount();
  static double RealtimeSinceStartup();
  static bool InFixedStep();
  // Frames per second the windowed loop aims at; <= 0 means as fast as presenting allows.
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);

  // --- driven by the main loop (and tests) ---
  // Starts a frame whose measured length is `unscaledDelta` (clamped to MaximumDeltaTime()).
  static void BeginFrame(double unscaledDelta);
  static void BeginFixedStep();
  static void EndFixedStep();
  // Real clock for windowed runs, virtual for headless ones.
  static void UseRealClock(bool real);
  // Back to the state at start-up (tests).
  static void Reset();
};
