#ifdef __EMSCRIPTEN__
#include "engine/platform/BrowserLoop.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace {
std::function<bool()> frameBody;
std::function<void()> whenFinished;

void OnAnimationFrame() {
  if (frameBody()) return;
  emscripten_cancel_main_loop();
  // Released before `finished` runs, which may free what they refer to.
  auto finished = std::move(whenFinished);
  frameBody = nullptr;
  whenFinished = nullptr;
  if (finished) finished();
}
}  // namespace

void BrowserLoop::Run(std::function<bool()> frame, std::function<void()> finished) {
  frameBody = std::move(frame);
  whenFinished = std::move(finished);
  // 0 frames per second: the browser's animation frames (the display's rate). No simulated
  // infinite loop: the caller returns normally and the runtime stays alive for the frames.
  emscripten_set_main_loop(OnAnimationFrame, 0, 0);
}
#endif
