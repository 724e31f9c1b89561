#include "game/ManWrapper.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Template.h"

bool ManWrapper::StartMan(IManLevel* level, const std::string& manName, const Man::Materials* materials,
                          std::optional<Vector3> color) {
  man = nullptr;
  Node* root = nullptr;
  try {
    std::shared_ptr<const Template> tpl = Man::Load(manName);
    root = tpl ? Instantiate(*tpl, GetNode()) : nullptr;
  } catch (const std::exception& e) {
    // A malformed man template (its file, key and reason are in the message) is a man that
    // cannot be loaded, not the end of the level.
    Log::Exception(e);
  }
  Man* made = root ? root->GetComponent<Man>() : nullptr;
  if (!made) {
    if (root) Node::Destroy(root);
    Log::Error("Can't Load Man: " + manName);
    return false;
  }
  man = made;
  man->ManualStart(level, materials, color);
  return true;
}
