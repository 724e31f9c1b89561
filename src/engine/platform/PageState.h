#pragma once
// A read-only look into the running game for the page it runs in (tests, tools driving the
// browser): the page's window.tensewalkState() returns a JSON object with the frame count, the
// game time, the screen's size in pixels, the audio context's state, whether the storage is
// being written, and the fields the game adds. Elsewhere Publish keeps nothing.
#include <functional>

#include "engine/Serialization.h"

class PageState {
 public:
  // `gameFields` adds the game's own fields; it is called on every read, inside the frame loop's
  // thread, so it may look at anything the frames use.
  static void Publish(std::function<Json()> gameFields);
};
