#pragma once
// Watches the player's progress along the course while he holds the screen: a man who has been
// pressed on for a long while without getting any further is stuck (wedged on a bank with his
// legs folded, say), and the level ends as a failure so that it is played again.

class StallWatch {
 public:
  // Seconds of pressing without progress after which the man counts as stuck.
  float stallSeconds = 60;
  // Progress, as a share of the course, that counts as getting further.
  float progressStep = 0.01f;

  // Starts watching afresh from this progress.
  void Reset(float progress);
  // One step of `deltaTime` seconds; `pressing` while the player holds the screen and his man is
  // alive. True from the step at which he has pressed for stallSeconds without progress.
  bool Update(float deltaTime, bool pressing, float progress);
  // Seconds pressed since the last progress.
  float PressedSeconds() const { return pressedSeconds; }

 private:
  float best = 0;
  float pressedSeconds = 0;
};
