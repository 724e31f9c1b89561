#include "game/StallWatch.h"

void StallWatch::Reset(float progress) {
  best = progress;
  pressedSeconds = 0;
}

bool StallWatch::Update(float deltaTime, bool pressing, float progress) {
  // Only progress beyond the best so far counts: walking back and forth on the spot is no way on.
  if (progress >= best + progressStep) Reset(progress);
  // Time spent limp does not count: the player is resting, not stuck.
  if (pressing) pressedSeconds += deltaTime;
  return pressedSeconds >= stallSeconds;
}
