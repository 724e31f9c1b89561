#pragma once
// Implemented by components that want trigger reports: a pair of colliders of which at least one is
// a trigger started, kept or stopped overlapping. Delivered like contact reports (both sides, on the
// collider's node and its body's node), after PhysicsScene::Step returns.
class Collider;

class ITriggerReceiver {
 public:
  // Making or destroying a receiver tells the physics scenes of this thread to look their
  // receivers up again.
  ITriggerReceiver();
  virtual ~ITriggerReceiver();
  ITriggerReceiver(const ITriggerReceiver&) = delete;
  ITriggerReceiver& operator=(const ITriggerReceiver&) = delete;
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
};
