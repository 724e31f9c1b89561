#include "game/ManWrapper.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "game/ManPart.h"

bool ManWrapper::StartMan(IManLevel* level, const std::string& manName, const Man::Materials* materials,
                          std::optional<Vector3> color) {
  man = nullptr;
  std::shared_ptr<const Template> tpl = Man::Load(manName);
  Node* root = tpl ? Instantiate(*tpl, GetNode()) : nullptr;
  Man* made = root ? root->GetComponent<Man>() : nullptr;
  if (!made) {
    if (root) Node::Destroy(root);
    Log::Error("Can't Load Man: " + manName);
    return false;
  }
  man = made;
  // The parts get their template materials first: the man colours and swaps the materials his
  // renderers hold when he starts, and a part copies them for its cut pieces after that.
  for (ManPart* part : root->GetComponentsInChildren<ManPart>(true)) part->EnsureMaterials();
  man->ManualStart(level, materials, color);
  return true;
}
