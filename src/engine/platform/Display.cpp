/*
 * Asks SDL about display 0 and falls back to fixed defaults when it gets no usable answer.
 */
#include "engine/platform/Display.h"

#include <SDL.h>

Display::RefreshRate Display::CurrentRefreshRate() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return {};
  SDL_DisplayMode mode{};
  // SDL reports an unspecified rate as 0, which becomes 60/1 here.
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0 || mode.refresh_rate <= 0) return {};
  return {(uint32_t)mode.refresh_rate, 1};
}

float Display::Dpi() {
  float ddpi = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) return ddpi;
  return 160;
}
