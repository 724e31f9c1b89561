#pragma once
// One stability trial: a TestRagdoll in a random pose (joints within their ranges, body turned any
// way) dropped from 2 units above a bumpy TestCourse in a scene of its own, then left to settle.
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
  };
  static Result Run(unsigned seed, int steps = 300, float dt = 0.02f);
};
