#include "game/overlay/ScreenMen.h"

#include <cmath>

#include "engine/Template.h"
#include "engine/physics/ArticulationBody.h"
#include "game/ManPart.h"

namespace ScreenMen {

Man* Make(const std::string& name, Node* parent, IManLevel* level, const Man::Materials* materials,
          std::optional<Vector3> color, Vector3 position) {
  std::shared_ptr<const Template> tpl = Man::Load(name);
  Node* root = tpl ? Instantiate(*tpl, parent) : nullptr;
  Man* man = root ? root->GetComponent<Man>() : nullptr;
  if (!man) {
    if (root) Node::Destroy(root);
    return nullptr;
  }
  man->ManualStart(level, materials, color);
  root->SetPosition(position);
  man->Warp(position + Vector3(0, 1, 0), Quaternion::LookRotation(Vector3(0, 0, -1)));
  return man;
}

void FixedUpdate(Man& man, float deltaTime) {
  // The walking controllers have no hold on the spot yet, so a man on show stands (no pointer)
  // instead of walking out of the picture.
  man.ManualFixedUpdate(deltaTime, false, 0, 0, Quaternion::LookRotation(Vector3(0, 0, -1)), Vector3::zero(), 0);
}

void Push(ManPart& part, float force, Vector3 point, std::mt19937& random) {
  ArticulationBody* body = part.Body();
  if (!body) return;
  // A direction uniform on the unit sphere: uniform height and uniform angle around it.
  std::uniform_real_distribution<float> unit(-1, 1), angle(0, 6.2831855f);
  float z = unit(random), a = angle(random), r = std::sqrt(std::max(0.0f, 1 - z * z));
  body->AddForceAtPosition(Vector3(r * std::cos(a), r * std::sin(a), z) * force, point, ForceMode::Impulse);
}

}  // namespace ScreenMen
