/*
 * Builds a JSON snapshot on demand. Publish stores the game's callback and installs the page
 * function, which calls PageStateJson and parses the text it returns. Outside Emscripten, Publish
 * discards its argument.
 */
#include "engine/platform/PageState.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <string>

#include "engine/Time.h"
#include "engine/input/Screen.h"
#include "engine/platform/PersistentStorage.h"

namespace {
std::function<Json()> gameState;
std::string lastText;

EM_JS(void, DefinePageStateFunction, (), {
  window.tensewalkState = function() { return JSON.parse(UTF8ToString(_PageStateJson())); };
});

// "running", "suspended" or "closed" for the first OpenAL context; "none" without one.
EM_JS(void, AudioContextState, (char* out, int size), {
  var state = 'none';
  if (typeof AL !== 'undefined') {
    for (var id in AL.contexts) {
      if (AL.contexts[id] && AL.contexts[id].audioCtx) { state = AL.contexts[id].audioCtx.state; break; }
    }
  }
  stringToUTF8(state, out, size);
});
}  // namespace

// The text stays valid until the next call; the page copies it at once.
extern "C" EMSCRIPTEN_KEEPALIVE const char* PageStateJson() {
  Json state = Json::object();
  state["frame"] = Time::FrameCount();
  state["time"] = Time::UnscaledTime();
  state["screen"] = {Screen::Width(), Screen::Height()};
  // Room for 15 characters and the terminator: "suspended" takes 10 bytes, and stringToUTF8 cuts a
  // longer text to fit.
  char audio[16] = "";
  AudioContextState(audio, sizeof audio);
  state["audio"] = audio;
  state["storageBusy"] = PersistentStorage::Flushing();
  // Merged last, so a game field with the name of an engine one, say "time", replaces it.
  if (gameState) state.update(gameState());
  lastText = state.dump();
  return lastText.c_str();
}

void PageState::Publish(std::function<Json()> gameFields) {
  gameState = std::move(gameFields);
  DefinePageStateFunction();
}
#else
void PageState::Publish(std::function<Json()>) {}
#endif
