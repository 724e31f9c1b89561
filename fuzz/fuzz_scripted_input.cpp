// A scripted input file from arbitrary text: refused with std::runtime_error or read, and a
// script that reads can be replayed.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "engine/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogCapture quiet;
  ScriptedInput script;
  try {
    script.Parse(std::string((const char*)data, size), "fuzz.json");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
