/*
 * Creates an SDL window with its GL context, pumps its events and asks SDL about the display.
 * Create starts SDL video, tries the wanted multisampling and then none, numbers the new context
 * and makes it current before setting vsync and reading the drawable size. The numbers of living
 * contexts sit in a set shared by the process, which textures and shaders consult through
 * ContextAlive before deleting GL names. PollEvents also refreshes the pixel size, so Width and
 * Height are as recent as its last call.
 */
#include "engine/render/Window.h"

#include "engine/render/GL.h"

#include <set>

#include "engine/Log.h"
#include "engine/platform/LowMemory.h"

namespace {
// Raised before use, so the first context gets 1 and 0 is left to mean no context.
unsigned lastGeneration = 0;
std::set<unsigned>& LiveGenerations() {
  static std::set<unsigned> live;
  return live;
}
}  // namespace

// The number of the newest context, even when that one has been destroyed or another is current.
unsigned Window::ContextGeneration() { return lastGeneration; }
bool Window::ContextAlive(unsigned g) { return g != 0 && LiveGenerations().count(g) != 0; }

std::unique_ptr<Window> Window::Create(int width, int height, const std::string& title) {
  return Create(width, height, title, Options{});
}

std::unique_ptr<Window> Window::Create(int w, int h, const std::string& title, const Options& requested) {
  Options options = requested;
#ifdef __EMSCRIPTEN__
  // The browser's WebGL2 is OpenGL ES 3.0; it offers nothing else.
  options.gles = true;
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Warning(std::string("Window: SDL video is unavailable: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> win(new Window());
  win->gles = options.gles;
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  // A multisampled configuration is a wish: without one, the same window without it.
  for (int samples : {options.msaaSamples, 1}) {
    // SDL reads these attributes when it creates the window, so a retry with other samples needs a
    // new window and not just a new context.
    SetAttributes(options, samples);
    win->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (win->window) win->context = SDL_GL_CreateContext(win->window);
    if (win->context) {
      win->msaaSamples = samples > 1 ? samples : 1;
      break;
    }
    if (win->window) SDL_DestroyWindow(win->window);
    win->window = nullptr;
    // With msaaSamples 4 the loop tries 4 and then 1; with 1 it stops here, since the second round
    // would repeat the first.
    if (samples <= 1) break;
  }
  if (!win->context) {
    Log::Warning(std::string("Window: cannot create a window with a ") + (options.gles ? "GLES 3.0" : "GL 3.3 core") +
                 " context: " + SDL_GetError());
    // Balances the SDL_InitSubSystem above. win->window is null by now, so the destructor does not
    // quit a second time.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  win->generation = ++lastGeneration;
  LiveGenerations().insert(win->generation);
  // The swap interval belongs to the current context, and glGetString below needs one too, so this
  // comes before both.
  win->MakeCurrent();
  win->SetVsync(options.vsync);
  win->UpdateDrawableSize();
  Log::Info(std::string("Window: ") + std::to_string(win->width) + "x" + std::to_string(win->height) + ", " +
            (const char*)glGetString(GL_VERSION) + ", " + (const char*)glGetString(GL_RENDERER));
  return win;
}

void Window::SetAttributes(const Options& options, int samples) {
  // The attributes outlive a window's creation, so those of an earlier attempt are cleared first.
  SDL_GL_ResetAttributes();
  if (options.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
}

Window::~Window() {
  if (context) {
    // Taken out of the set before the context goes, so that textures and shaders destroyed later
    // skip their GL deletes.
    LiveGenerations().erase(generation);
    SDL_GL_DeleteContext(context);
  }
  if (window) {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window, context); }

void Window::UpdateDrawableSize() { SDL_GL_GetDrawableSize(window, &width, &height); }

int Window::WindowWidth() const {
  int w, h;
  SDL_GetWindowSize(window, &w, &h);
  return w;
}
int Window::WindowHeight() const {
  int w, h;
  SDL_GetWindowSize(window, &w, &h);
  return h;
}

bool Window::PollEvents(const std::function<void(const SDL_Event&)>& onEvent) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // closeRequested is not cleared again: after one request each later call returns false as
    // well.
    if (e.type == SDL_QUIT) closeRequested = true;
    if (e.type == SDL_APP_LOWMEMORY) LowMemory::Notify();
    // SDL sends SDL_QUIT when the last window closes; while others are open only this event comes,
    // and the ID check ignores theirs.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
        e.window.windowID == SDL_GetWindowID(window))
      closeRequested = true;
    if (onEvent) onEvent(e);
  }
  // Asked every time rather than on size events, which some video drivers never send.
  UpdateDrawableSize();
  return !closeRequested;
}

void Window::Swap() { SDL_GL_SwapWindow(window); }

bool Window::SetVsync(bool on) {
  bool ok = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
  // When the driver refuses, the interval really in force is read back; adaptive vsync reports -1
  // and so counts as on.
  vsync = ok ? on : SDL_GL_GetSwapInterval() != 0;
  return ok;
}

int Window::RefreshRate() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window);
  // SDL reports an unknown rate as 0, which falls through to 60.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

float Window::Dpi() const {
  float ddpi = 0, hdpi = 0, vdpi = 0;
  int display = SDL_GetWindowDisplayIndex(window);
  // A zero density would break every layout that divides by it, so an unknown one reads as 96.
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0 && ddpi > 0) return ddpi;
  return 96.0f;
}
