#pragma once
// One stability trial: a TestRagdoll in a random pose (joints within their ranges, body turned any
// way) dropped from 2 units above a bumpy TestCourse in a scene of its own, then left to settle.
#include <functional>

class TestRagdoll;

class RagdollDrop {
 public:
  struct Result {
    bool finite = true;
    // Fastest centre-of-mass speed of any body during the trial.
    float maxSpeed = 0;
    // Farthest any body's centre of mass went from the drop point, horizontally or vertically.
    float maxDistance = 0;
    // Kinetic energy of the man at the end (J).
    float finalEnergy = 0;
    // With sleeping on: whether the man sleeps at the end, and the time it fell asleep (s; -1 never).
    bool asleep = false;
    float asleepAt = -1;
  };
  // `observe`, when given, is called after every step with the step number and the man.
  static Result Run(unsigned seed, int steps = 300, float dt = 0.02f,
                    const std::function<void(int, const TestRagdoll&)>& observe = nullptr, bool sleep = false);
};
