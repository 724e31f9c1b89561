/*
 * Answers questions about the current context, through Emscripten's WebGL calls in the browser and
 * through libepoxy elsewhere.
 */
#include "engine/render/GL.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>

#include <string>

bool GL::IsDesktop() { return false; }

bool GL::HasExtension(const char* name) {
  // WebGL names its extensions without the "GL_" prefix.
  std::string webName = std::string(name).rfind("GL_", 0) == 0 ? std::string(name).substr(3) : std::string(name);
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
  // With no current context the answer is false and no enabling is tried.
  return context && emscripten_webgl_enable_extension(context, webName.c_str());
}
#else
bool GL::IsDesktop() { return epoxy_is_desktop_gl(); }
bool GL::HasExtension(const char* name) { return epoxy_has_gl_extension(name); }
#endif
