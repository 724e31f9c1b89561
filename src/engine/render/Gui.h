#pragma once
// Dear ImGui on our window with a Latin and Japanese font, fed with the game's own pointer (not
// SDL's mouse state), so that scripted and headless input reaches the widgets.
#include <SDL.h>

#include <string>

#include "engine/Vector2.h"

class Window;

class Gui {
 public:
  // Once per window; false (with a log line) when the back ends cannot start.
  static bool Init(Window& window, float fontSize = 20.0f);
  static bool IsInitialized();
  // Keyboard and text events for widgets that take them.
  static void ProcessEvent(const SDL_Event& event);
  // Starts a frame. The pointer is in window pixels from the top-left; a negative position
  // means no pointer.
  static void NewFrame(float deltaTime, Vector2 pointerPosition, bool pointerDown);
  // Draws the frame's widgets over whatever the back buffer holds.
  static void Render();
  static void Shutdown();

  // Path of the IPA Gothic font, "" when it is not installed.
  static std::string FindFontPath();
  // Whether the loaded font is IPA Gothic (false: ImGui's built-in Latin font).
  static bool HasJapaneseFont();
};
