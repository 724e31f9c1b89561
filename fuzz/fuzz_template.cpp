// A template from arbitrary text, instantiated under a scene node with every game component
// registered: errors are SerializationError (or a component's own refusal), never a crash.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool rooted = (Resources::SetRoot(std::filesystem::path(TW_SOURCE_DIR) / "assets"), true);
  (void)rooted;
  LogCapture quiet;
  Node scene("Scene");
  try {
    Node* root = Instantiate(Template::Parse(std::string((const char*)data, size), "Fuzz"), &scene);
    Clone(root, &scene);
  } catch (const std::exception&) {
  }
  for (auto& child : scene.Children()) Node::Destroy(child.get());
  Node::FlushDestroyed();
  return 0;
}
