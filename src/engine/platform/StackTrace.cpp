/*
 * Turns the current call stack into text: from the browser's own stack under Emscripten, elsewhere
 * from backtrace, where Capture hands the mangled part of a line to Demangle.
 */
#include "engine/platform/StackTrace.h"

#include <cxxabi.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <execinfo.h>
#endif

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

std::string StackTrace::Demangle(const char* name) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence the release with free.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

#ifdef __EMSCRIPTEN__
// The browser's own stack text, with the names demangled; its frames are not counted out.
std::string StackTrace::Capture(int, int) {
  int flags = EM_LOG_C_STACK | EM_LOG_DEMANGLE | EM_LOG_NO_PATHS;
  // Without a buffer the call only reports the size needed; the second call fills the text.
  int size = emscripten_get_callstack(flags, nullptr, 0);
  std::string text((size_t)size, '\0');
  emscripten_get_callstack(flags, text.data(), size);
  text.resize(std::strlen(text.c_str()));
  return text;
}
#else
std::string StackTrace::Capture(int skip, int maxFrames) {
  // The extra slot is for Capture's own frame: skip = 2 and maxFrames = 10 ask for 13 frames and
  // print from index 3 on.
  std::vector<void*> frames((size_t)(maxFrames + skip + 1));
  int n = ::backtrace(frames.data(), (int)frames.size());
  std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames.data(), n), std::free);
  std::string text;
  for (int i = skip + 1; i < n && symbols; ++i) {
    // backtrace_symbols gives "module(mangled+0xoff) [0xaddr]"; the mangled name is made readable.
    std::string line = symbols.get()[i];
    size_t open = line.find('('), plus = line.find('+', open == std::string::npos ? 0 : open);
    // A line with no name, such as "bin(+0x1f)", has its plus right after the parenthesis and
    // stays as it is.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      std::string mangled = line.substr(open + 1, plus - open - 1);
      // "bin(_ZN3Foo3barEv+0x1a) [0x...]" becomes "Foo::bar()  bin+0x1a"; the absolute address is
      // dropped.
      line = Demangle(mangled.c_str()) + "  " + line.substr(0, open) + line.substr(plus, line.find(')', plus) - plus);
    }
    text += line + "\n";
  }
  return text;
}
#endif
