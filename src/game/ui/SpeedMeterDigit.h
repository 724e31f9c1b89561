#pragma once
// One decimal place of the speed meter: its digit and whether it is drawn.
struct SpeedMeterDigit {
  int value = 0;
  bool shown = true;
};
