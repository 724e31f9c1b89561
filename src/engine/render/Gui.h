#pragma once
// Dear ImGui on our window with a Latin and Japanese font, fed with the game's own pointer (not
// SDL's mouse state), so that scripted and headless input reaches the widgets.
#include <SDL.h>

#include <string>

#include "engine/Vector2.h"

class Window;
struct ImFont;

class Gui {
 public:
  // Once per window; false (with a log line) when the back ends cannot start.
  static bool Init(Window& window, float fontSize = 20.0f);
  static bool IsInitialized();
  // Keyboard and text events for widgets that take them.
  static void ProcessEvent(const SDL_Event& event);
  // Starts a frame. ImGui's coordinates are the drawable's pixels, from the top-left, so that
  // drawing is sharp at any pixel density; the pointer is in the same pixels, and a negative
  // position means no pointer.
  static void NewFrame(float deltaTime, Vector2 pointerPosition, bool pointerDown);
  // Draws the frame's widgets over whatever the back buffer holds.
  static void Render();
  static void Shutdown();

  // Size of the fonts against the size given to Init, for windows larger or denser than the one
  // the sizes were chosen for. A change rebuilds the font atlas at the start of the next frame,
  // so that text is rasterised at the size it is drawn at.
  static void SetFontScale(float scale);
  static float FontScale();
  // A Latin font (digits, ASCII, the digit-group separators) at a large size for the play
  // screen's labels and numbers, drawn at any smaller size with little loss; null before Init.
  static ImFont* DisplayFont();
  // Its rasterised size in pixels, already multiplied by the font scale.
  static float DisplayFontSize();

  // Path of the body font: the Gothic packed with the assets (the web build's reduced copy of IPA
  // Gothic, with the game's own texts), else the installed IPA Gothic; "" when there is neither.
  static std::string FindFontPath();
  // Path of the display font: the packed GothicP, else IPA P Gothic beside IPA Gothic; "" when
  // there is neither (the body font then serves).
  static std::string FindDisplayFontPath();
  // Whether the loaded font is IPA Gothic or its packed copy (false: ImGui's built-in Latin font).
  static bool HasJapaneseFont();
};
