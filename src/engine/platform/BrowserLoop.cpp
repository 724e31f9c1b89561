#ifdef __EMSCRIPTEN__
#include "engine/platform/BrowserLoop.h"

#include <emscripten/emscripten.h>
#include <emscripten/stack.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

// The stack pointer, from emscripten's runtime.
extern "C" uintptr_t stackSave();
extern "C" void stackRestore(uintptr_t);

namespace {
std::function<bool()> frameBody;
uintptr_t frameStack = 0;

[[gnu::noinline]] bool RunFrameBody() { return frameBody(); }

void OnAnimationFrame() {
  // Handing the loop over unwinds to the browser, and the exception wrappers of the callers'
  // try blocks reset the stack pointer on the way, above the callers' own frames, which still
  // hold their objects. Each frame therefore runs below the point where the loop was handed
  // over, in its own (noinline) frame, so that nothing of the callers is overwritten.
  uintptr_t browserStack = stackSave();
  stackRestore(frameStack);
  bool more = RunFrameBody();
  stackRestore(browserStack);
  if (!more) emscripten_cancel_main_loop();
}
}  // namespace

void BrowserLoop::Run(std::function<bool()> frame) {
  frameBody = std::move(frame);
  // A margin below the current frame, for the calls between here and the hand-off.
  frameStack = emscripten_stack_get_current() - 256;
  // 0 frames per second: the browser's animation frames (the display's rate).
  emscripten_set_main_loop(OnAnimationFrame, 0, 1);
  std::abort();  // not reached: the call above ends by unwinding to the browser
}
#endif
