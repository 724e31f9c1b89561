// An OBJ file from arbitrary text: refused with an exception or read into a model that can be
// validated, written and read again.
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "mesh/ObjFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogCapture quiet;
  try {
    auto model = ObjFile::Parse(std::string((const char*)data, size), "fuzz");
    model->Validate();
    model->IsClosed(true);
    ObjFile::Parse(ObjFile::Format(*model), "again");
  } catch (const std::exception&) {
  }
  return 0;
}
