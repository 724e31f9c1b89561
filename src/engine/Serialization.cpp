#include "engine/Serialization.h"

namespace {
// Depth of the deepest array or object, stopping as soon as `limit` is passed; brackets inside
// strings do not count. Malformed text is left for the parser to describe.
int NestingDepth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}
}  // namespace

Json ParseJsonText(const std::string& text, const std::string& file) {
  std::string name = file.empty() ? "JSON text" : file;
  if (NestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth)
    throw SerializationError(name + ": arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) +
                             " levels");
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // Out-of-range numbers (1e309) come as out_of_range, not parse_error.
    throw SerializationError(name + ": not valid JSON: " + e.what());
  }
}
