#include "engine/platform/StackTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <vector>

std::string StackTrace::Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

std::string StackTrace::Capture(int skip, int maxFrames) {
  std::vector<void*> frames((size_t)(maxFrames + skip + 1));
  int n = ::backtrace(frames.data(), (int)frames.size());
  std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames.data(), n), std::free);
  std::string text;
  for (int i = skip + 1; i < n && symbols; ++i) {
    // backtrace_symbols gives "module(mangled+0xoff) [0xaddr]"; the mangled name is made readable.
    std::string line = symbols.get()[i];
    size_t open = line.find('('), plus = line.find('+', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      std::string mangled = line.substr(open + 1, plus - open - 1);
      line = Demangle(mangled.c_str()) + "  " + line.substr(0, open) + line.substr(plus, line.find(')', plus) - plus);
    }
    text += line + "\n";
  }
  return text;
}
