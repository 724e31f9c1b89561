#pragma once
// A pillar that shoots up along its root's up axis for a while whenever something enters one of
// its trigger zones, then sinks back to rest; a position controller drives its body.
#include <limits>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Serialization.h"
#include "framework/PidController3.h"
#include "framework/PidSettings.h"
#include "game/hazards/TriggerReporter.h"

class RigidBody;

class CannonPillar : public Component, public TriggerReporter::IReceiver {
  TW_FIELDS(CannonPillar)

 public:
  float goalY = 0;
  float onDuration = 2;
  RigidBody* body = nullptr;
  Node* root = nullptr;
  Velbo::PidSettings pid;
  std::vector<TriggerReporter*> triggerReporters;

  template <class V>
  void Fields(V& v) {
    v("goalY", goalY);
    v("onDuration", onDuration);
    v("body", body);
    v("root", root);
    v("pid", pid);
    v("triggerReporters", triggerReporters);
  }

  void ManualStart();
  void ManualFixedUpdate(float deltaTime);
  void ManualUpdate(float /*deltaTime*/) {}
  void OnEnter(TriggerReporter* reporter, Collider* collider) override;

  // Seconds since the last trigger.
  float Time() const { return time; }
  bool Raised() const { return time < onDuration; }

 private:
  std::optional<Velbo::PidController3> pidController;
  float time = std::numeric_limits<float>::max();
};
