#pragma once
// Facts of the display the game runs on.
#include <cstdint>

class Display {
 public:
  struct RefreshRate {
    uint32_t numerator = 60;
    uint32_t denominator = 1;
  };
  // The current display mode's refresh rate; 60 Hz when there is no video subsystem (headless)
  // or the platform does not know it.
  static RefreshRate CurrentRefreshRate();
  // Dots per inch of the screen; 160 (a phone's base density) when the platform reports none.
  static float Dpi();
};
