#pragma once
// Mouse, touch and focus state of the current frame, fed by SDL events (from the window, from
// ScriptedInput or from InjectPointer), read by the framework's input module.
//
// Positions are pixels with the origin at the bottom-left corner of the screen, x to the right and
// y up, so an upward drag has a positive y. The mouse reports the pixel it is over (its lower-left
// corner: the top row of the window is y = height - 1); a touch reports its normalised position
// times the screen size (x = nx * width, y = (1 - ny) * height with SDL's ny counted downwards).
#include <SDL2/SDL_events.h>

#include <cassert>
#include <cstdint>
#include <vector>

#include "engine/Vector2.h"

class Input {
 public:
  enum class TouchPhase { Began, Moved, Stationary, Ended };

  struct Touch {
    // Small number, stable while the finger is down; the lowest one free when it went down.
    int fingerId = 0;
    Vector2 position;
    // Movement since the previous frame, pixels.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    // From a touchpad rather than the screen itself.
    bool indirect = false;
  };

  // Mouse buttons: 0 left, 1 right, 2 middle.
  static constexpr int kMouseButtonCount = 3;
  // The SDL touch device id that InjectPointer and ScriptedInput use.
  static constexpr SDL_TouchID kInjectedTouchId = 0x7457;

  // Takes one SDL event; events that are not mouse, touch or window focus events are ignored.
  static void HandleSdlEvent(const SDL_Event& event);
  // Starts a frame: ends the previous frame's went-down and went-up flags, drops the touches that
  // ended, makes the others stationary and clears the scroll delta. Call before the frame's events.
  static void BeginFrame();

  // True once a real mouse event arrived (SDL's mouse events synthesised from touches do not count).
  static bool MousePresent() { return state.mousePresent; }
  static Vector2 MousePosition() { return state.mousePosition; }
  // Scroll of this frame: y positive away from the user, x positive to the right.
  static Vector2 MouseScrollDelta() { return state.scrollDelta; }
  static bool GetMouseButton(int button) { return Valid(button) && state.buttonHeld[button]; }
  static bool GetMouseButtonDown(int button) { return Valid(button) && state.buttonDown[button]; }
  static bool GetMouseButtonUp(int button) { return Valid(button) && state.buttonUp[button]; }

  // True when SDL knows a touch device or a touch event has arrived.
  static bool TouchSupported();
  static int TouchCount() { return (int)state.touches.size(); }
  static const Touch& GetTouch(int index) {
    assert(index >= 0 && index < TouchCount());
    return state.touches[index].touch;
  }

  // Window focus; true until the window says otherwise (headless runs always have focus).
  static bool HasFocus() { return state.focus; }

  // Feeds a finger from code (the autopilot): down at a pixel position starts or moves finger `id`,
  // up ends it. Goes through HandleSdlEvent as a touch of the kInjectedTouchId device; the touch's
  // fingerId is the small number that Input assigns, not `id`.
  static void InjectPointer(int id, bool down, Vector2 pixelPosition);

  // Back to the state at start-up (tests, and a fresh headless run).
  static void Reset();

 private:
  struct TrackedTouch {
    Touch touch;
    SDL_TouchID device = 0;
    SDL_FingerID finger = 0;
    Vector2 framePosition;  // position at the start of the frame, for deltaPosition
    bool endPending = false;  // lifted in the frame it went down; ends next frame
  };
  struct State {
    bool mousePresent = false;
    Vector2 mousePosition;
    Vector2 scrollDelta;
    bool buttonHeld[kMouseButtonCount] = {};
    bool buttonDown[kMouseButtonCount] = {};
    bool buttonUp[kMouseButtonCount] = {};
    bool touchSeen = false;
    bool focus = true;
    std::vector<TrackedTouch> touches;
  };

  static bool Valid(int button) { return button >= 0 && button < kMouseButtonCount; }
  static Vector2 MousePixels(int32_t x, int32_t y);
  static Vector2 TouchPixels(float nx, float ny);
  static void OnMouseButton(const SDL_MouseButtonEvent& e, bool down);
  static void OnFinger(const SDL_TouchFingerEvent& e);
  static TrackedTouch* FindTouch(SDL_TouchID device, SDL_FingerID finger);
  static int FreeFingerId();

  static State state;
};
