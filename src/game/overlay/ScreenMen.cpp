#include "game/overlay/ScreenMen.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/ArticulationBody.h"
#include "game/ManPart.h"
#include "game/men/ManTenParts.h"
#include "game/overlay/ShownMan.h"

namespace ScreenMen {

namespace {
// Air under his feet when he is put down, so that no part starts inside the floor.
constexpr float kFootClearance = 0.02f;
}  // namespace

Man* Make(const std::string& name, Node* parent, IManLevel* level, const Man::Materials* materials,
          std::optional<Vector3> color, Vector3 position) {
  auto* wrapper = parent->AddChild(name)->AddComponent<ShownMan>();
  if (!wrapper->ManualStart(level, name, materials, color)) {
    Node::Destroy(wrapper->GetNode());
    return nullptr;
  }
  Man* man = wrapper->GetMan();
  Stand(*man, position);
  return man;
}

void Stand(Man& man, Vector3 position) {
  // His centre body goes as high over the spot as it stands over his feet in his template, and
  // at least 1: a raise less than the hips' height put the legs into the floor, and the solver
  // threw him metres up.
  float raise = 1;
  if (ArticulationBody* body = man.CenterBody())
    raise = std::max(raise, body->GetNode()->Position().y - man.GetNode()->Position().y + kFootClearance);
  man.GetNode()->SetPosition(position);
  man.Warp(position + Vector3(0, raise, 0), Quaternion::LookRotation(Vector3(0, 0, -1)));
}

void Destroy(Man* man) {
  if (!man) return;
  Node* node = man->GetNode();
  Node* holder = node->Parent();
  Node::Destroy(holder && holder->GetComponent<ShownMan>() ? holder : node);
}

void HoldUpright(ArticulationBody& body, const Velbo::PidSettings& hold) {
  Node* node = body.GetNode();
  Vector3 forward = node->Forward();
  forward.y = 0;
  Vector3 turn = Vector3::Cross(node->Up(), Vector3::up()) + Vector3::Cross(forward.Normalized(), Vector3(0, 0, -1));
  body.AddTorque(turn * hold.kp - body.AngularVelocity() * hold.kd, ForceMode::Acceleration);
}

void FixedUpdate(Man& man, float deltaTime, Vector3 spot, const Velbo::PidSettings& hold) {
  man.ManualFixedUpdate(deltaTime, true, 0, 0, Quaternion::LookRotation(Vector3(0, 0, -1)), Vector3::zero(), 0);
  // The walking controllers have no hold on the spot of their own, so the screen holds the centre
  // body: a spring over the spot, and one that turns it upright and towards the camera.
  ArticulationBody* body = man.CenterBody();
  if (!body || !man.Alive()) return;
  Vector3 offset = spot - body->WorldCenterOfMass();
  Vector3 velocity = body->Velocity();
  Vector3 pull(hold.kp * offset.x - hold.kd * velocity.x, 0, hold.kp * offset.z - hold.kd * velocity.z);
  body->AddForce(pull, ForceMode::Acceleration);
  HoldUpright(*body, hold);
  // The head too: standing in place, the walking controllers' head drives are too weak to hold it
  // up against its weight, so it hangs on the neck's limit, and the default walker aims it along
  // the world's +z, away from the camera.
  auto* parts = dynamic_cast<ManTenParts*>(&man);
  if (parts && parts->head && parts->head->Body()) HoldUpright(*parts->head->Body(), hold);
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
