#pragma once
// Implemented by components that want contact reports. A report is delivered to every component
// implementing it on the collider's node and, when different, on the node of the collider's body.
// Reports arrive after PhysicsScene::Step returns. An exception thrown by a receiver ends that
// one report (it is logged with Log::Exception); the other reports still go out.
class Collision;

class ICollisionReceiver {
 public:
  // Making or destroying a receiver tells the physics scenes of this thread to look their
  // receivers up again.
  ICollisionReceiver();
  virtual ~ICollisionReceiver();
  ICollisionReceiver(const ICollisionReceiver&) = delete;
  ICollisionReceiver& operator=(const ICollisionReceiver&) = delete;
  // The pair started touching during the step.
  virtual void OnCollisionEnter(const Collision&) {}
  // The pair was touching in the previous step and still touches.
  virtual void OnCollisionStay(const Collision&) {}
  // The pair touched in the previous step and no longer does (the collision holds no contact then,
  // only the colliders and bodies).
  virtual void OnCollisionExit(const Collision&) {}
};
