#pragma once
// The main loop's hand-off to the browser, which draws a frame and delivers input only once
// the program has returned to it: the loop's body becomes the page's animation-frame callback.
// Only the web build has it.
#ifdef __EMSCRIPTEN__
#include <functional>

class BrowserLoop {
 public:
  // Calls `frame` once per animation frame until it returns false, then `finished`. Returns at
  // once: whatever the frames use must outlive the caller (live on the heap).
  static void Run(std::function<bool()> frame, std::function<void()> finished);
};
#endif
