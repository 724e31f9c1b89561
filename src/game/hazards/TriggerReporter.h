#pragma once
// Forwards the colliders that enter its trigger colliders to a receiver (a cannon pillar's zone).
#include "engine/Component.h"
#include "engine/Serialization.h"
#include "engine/physics/ITriggerReceiver.h"

class TriggerReporter : public Component, public ITriggerReceiver {
  TW_FIELDS(TriggerReporter)

 public:
  class IReceiver {
   public:
    virtual ~IReceiver() = default;
    virtual void OnEnter(TriggerReporter* reporter, Collider* collider) = 0;
  };

  template <class V>
  void Fields(V&) {}

  void ManualStart(IReceiver* receiver_) { receiver = receiver_; }
  IReceiver* Receiver() const { return receiver; }

  void OnTriggerEnter(Collider* other) override;

 private:
  IReceiver* receiver = nullptr;
};
