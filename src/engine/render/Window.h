#pragma once
// The game's one SDL window with its OpenGL context (GL 3.3 core, or GLES 3.0 on request),
// its event pump, and what the display reports of itself (refresh rate, density).
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

class Window {
 public:
  struct Options {
    // Asks for an OpenGL ES 3.0 context instead of desktop GL 3.3 core.
    bool gles = false;
    bool vsync = true;
    bool resizable = true;
    bool hidden = false;
    // Multisample anti-aliasing of the back buffer (1: none); falls back to none when refused.
    int msaaSamples = 1;
  };

  // Null (with a log line) when SDL video or a GL context of the asked kind is unavailable.
  static std::unique_ptr<Window> Create(int width, int height, const std::string& title);
  static std::unique_ptr<Window> Create(int width, int height, const std::string& title, const Options& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size of the drawable in pixels (what the renderer draws into).
  int Width() const { return width; }
  int Height() const { return height; }
  // Size in window coordinates, which SDL's mouse and touch events use.
  int WindowWidth() const;
  int WindowHeight() const;

  // Drains SDL's queue, forwarding every event; false once the user has asked to close.
  bool PollEvents(const std::function<void(const SDL_Event&)>& onEvent);
  void Swap();
  // Returns whether the driver accepted the setting (offscreen drivers may refuse).
  bool SetVsync(bool on);
  bool Vsync() const { return vsync; }

  // Refresh rate in Hz of the window's display; 60 when the display does not say.
  int RefreshRate() const;
  // Dots per inch of the window's display; never 0 (96 when the display does not say).
  float Dpi() const;

  bool IsGles() const { return gles; }
  int MsaaSamples() const { return msaaSamples; }
  // "#version 330 core" or "#version 300 es", for shaders compiled against this context.
  const char* GlslVersion() const { return gles ? "#version 300 es" : "#version 330 core"; }
  SDL_Window* Handle() const { return window; }
  SDL_GLContext Context() const { return context; }
  void MakeCurrent();

  // Counts GL contexts created in this process; GPU objects remember the one they were made in,
  // so that nothing deletes GL names after their context has gone.
  static unsigned ContextGeneration();
  static bool ContextAlive(unsigned generation);

 private:
  Window() = default;
  static void SetAttributes(const Options& options, int samples);
  void UpdateDrawableSize();

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int width = 0;
  int height = 0;
  bool vsync = false;
  bool gles = false;
  bool closeRequested = false;
  int msaaSamples = 1;
  unsigned generation = 0;
};
