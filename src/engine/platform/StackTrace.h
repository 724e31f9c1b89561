#pragma once
// The calling thread's stack as text, one frame per line, with demangled function names where the
// executable exports them (it is linked with -rdynamic) and module + offset otherwise.
#include <string>

class StackTrace {
 public:
  // Frames below the caller's `skip` innermost ones, at most `maxFrames`.
  static std::string Capture(int skip = 0, int maxFrames = 48);
  // "_ZN3Foo3barEv" -> "Foo::bar()"; the name itself when it is no mangled C++ name.
  static std::string Demangle(const char* name);
};
