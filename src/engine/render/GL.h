#pragma once
// The OpenGL API for the platform: libepoxy's loader on the desktop (GL 3.3 core or GLES 3.0),
// the browser's WebGL2 as GLES 3.0 in the web build.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace GL {
// Whether the current context is desktop OpenGL rather than OpenGL ES (or WebGL).
bool IsDesktop();
// Whether the current context offers the extension; in the browser this also enables it,
// since WebGL extensions are off until asked for.
bool HasExtension(const char* name);
}  // namespace GL
