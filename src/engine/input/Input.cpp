/*
 * Gathers SDL events into one shared static state that the game reads once per frame.
 * HandleSdlEvent updates positions, buttons, scroll and touches as events arrive, and BeginFrame
 * clears what lasts a single frame. BeginFrame must therefore run after one frame's reads and
 * before the next frame's events, or presses would be wiped unseen. Positions are converted to
 * pixels with y pointing up, and InjectPointer sends artificial touches down the same path as real
 * ones.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL_touch.h>

#include "engine/input/Screen.h"

namespace {
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    // OnMouseButton drops buttons that map to -1, which keeps them from indexing the state arrays.
    default: return -1;
  }
}

// Only devices that SDL lists are asked about: SDL's lookup of an unknown device sets an error, which
// crashes when SDL is not initialised (tests, headless runs).
bool IsIndirect(SDL_TouchID device) {
  for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) {
    if (SDL_GetTouchDevice(i) != device) continue;
    SDL_TouchDeviceType type = SDL_GetTouchDeviceType(device);
    return type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
  }
  // A device that is not listed counts as direct.
  return false;
}
}  // namespace

Input::State Input::state;

void Input::Reset() { state = State(); }

// Mouse events come in window points with y down. With 2 pixels per point and a height of 1000, y
// = 10 becomes 1000 - 1 - 20 = 979.
Vector2 Input::MousePixels(int32_t x, int32_t y) {
  float s = Screen::PixelsPerPoint();
  return {(float)x * s, (float)Screen::Height() - 1 - (float)y * s};
}

// SDL gives finger positions as fractions of the window with y down: ny = 0.25 at a height of 1000
// becomes 750.
Vector2 Input::TouchPixels(float nx, float ny) {
  return {nx * (float)Screen::Width(), (1 - ny) * (float)Screen::Height()};
}

void Input::HandleSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      // SDL mirrors touches as mouse events by default; the touches themselves are handled below.
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      state.mousePresent = true;
      state.mousePosition = MousePixels(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID) return;
      OnMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
      state.mousePresent = true;
      float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      // Summed because several wheel events can arrive in one frame; the sign undoes SDL's flipped
      // scroll direction.
      state.scrollDelta += Vector2(event.wheel.preciseX, event.wheel.preciseY) * sign;
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      // Touches that SDL synthesises from the mouse would count the mouse twice.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      OnFinger(event.tfinger);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) state.focus = true;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) state.focus = false;
      break;
    default:
      break;
  }
}

void Input::OnMouseButton(const SDL_MouseButtonEvent& e, bool down) {
  state.mousePresent = true;
  state.mousePosition = MousePixels(e.x, e.y);
  int b = ButtonIndex(e.button);
  // Only a change of state sets the one-frame flags. A press and release within one frame leaves
  // both flags set and the button not held.
  if (b < 0 || state.buttonHeld[b] == down) return;
  state.buttonHeld[b] = down;
  (down ? state.buttonDown : state.buttonUp)[b] = true;
}

// Touches that have ended, or are due to, are passed over, so a finger id that SDL reuses in the
// same frame starts a new touch.
Input::TrackedTouch* Input::FindTouch(SDL_TouchID device, SDL_FingerID finger) {
  for (auto& t : state.touches)
    if (t.device == device && t.finger == finger && t.touch.phase != TouchPhase::Ended && !t.endPending)
      return &t;
  return nullptr;
}

// Returns the lowest id not in the list: with 0 and 2 taken it gives 1. An ended touch keeps its
// id until BeginFrame removes it.
int Input::FreeFingerId() {
  for (int id = 0;; ++id) {
    bool used = false;
    for (auto& t : state.touches) used = used || t.touch.fingerId == id;
    if (!used) return id;
  }
}

void Input::OnFinger(const SDL_TouchFingerEvent& e) {
  state.touchSeen = true;
  Vector2 position = TouchPixels(e.x, e.y);
  TrackedTouch* t = FindTouch(e.touchId, e.fingerId);
  // A second press of a finger already tracked falls through and is handled as movement.
  if (e.type == SDL_FINGERDOWN && !t) {
    TrackedTouch added;
    added.device = e.touchId;
    added.finger = e.fingerId;
    added.touch.fingerId = FreeFingerId();
    added.touch.position = position;
    added.touch.phase = TouchPhase::Began;
    added.framePosition = position;
    added.touch.indirect = IsIndirect(e.touchId);
    state.touches.push_back(added);
    return;
  }
  // Movement or release of an untracked finger is ignored, for instance after Reset has cleared
  // the list.
  if (!t) return;
  t->touch.position = position;
  // Measured from where the frame began, not from the last event: starting at x = 10, events at 13
  // and then 18 leave a delta of 8.
  t->touch.deltaPosition = position - t->framePosition;
  if (e.type == SDL_FINGERUP) {
    // A finger lifted in the frame it went down keeps its Began phase for this frame, so that the
    // press is seen before the release.
    if (t->touch.phase == TouchPhase::Began) t->endPending = true;
    else t->touch.phase = TouchPhase::Ended;
  } else if (t->touch.phase != TouchPhase::Began) {
    t->touch.phase = TouchPhase::Moved;
  }
}

void Input::BeginFrame() {
  for (int b = 0; b < kMouseButtonCount; ++b) state.buttonDown[b] = state.buttonUp[b] = false;
  state.scrollDelta = Vector2::zero();
  // Must come before the loop below, which turns postponed releases into Ended; erasing afterwards
  // would remove those before anyone saw them.
  std::erase_if(state.touches, [](const TrackedTouch& t) { return t.touch.phase == TouchPhase::Ended; });
  for (auto& t : state.touches) {
    t.framePosition = t.touch.position;
    t.touch.deltaPosition = Vector2::zero();
    t.touch.phase = t.endPending ? TouchPhase::Ended : TouchPhase::Stationary;
    t.endPending = false;
  }
}

bool Input::TouchSupported() { return state.touchSeen || SDL_GetNumTouchDevices() > 0; }

void Input::InjectPointer(int id, bool down, Vector2 pixelPosition) {
  SDL_Event e{};
  e.tfinger.touchId = kInjectedTouchId;
  e.tfinger.fingerId = id;
  e.tfinger.x = pixelPosition.x / (float)Screen::Width();
  e.tfinger.y = 1 - pixelPosition.y / (float)Screen::Height();
  TrackedTouch* t = FindTouch(kInjectedTouchId, id);
  if (down) {
    // A held pointer that has not moved sends no event and so can become Stationary. The new
    // position goes through the same conversion as the stored one, so rounding does not pass for
    // movement.
    if (t && t->touch.position == TouchPixels(e.tfinger.x, e.tfinger.y)) return;
    e.type = t ? SDL_FINGERMOTION : SDL_FINGERDOWN;
    e.tfinger.pressure = 1;
  } else {
    if (!t) return;
    e.type = SDL_FINGERUP;
  }
  HandleSdlEvent(e);
}
