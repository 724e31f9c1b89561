#pragma once
// Implemented by components that want trigger reports: a pair of colliders of which at least one is
// a trigger started, kept or stopped overlapping. Delivered like contact reports (both sides, on the
// collider's node and its body's node), after PhysicsScene::Step returns.
class Collider;

class ITriggerReceiver {
 public:
  virtual ~ITriggerReceiver() = default;
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
};
