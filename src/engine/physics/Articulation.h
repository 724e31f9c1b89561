#pragma once
// Internal: the btMultiBody built from one subtree of ArticulationBody components, with its link
// colliders, trigger objects and joint limits. Owned by its PhysicsScene; rebuilt as a whole when
// the structure changes.
#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraint.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include <memory>
#include <vector>

#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsInternal.h"

class Articulation {
 public:
  // State of one body taken from the multibody it belonged to, carried into the next build.
  struct Carried {
    ArticulationBody* body = nullptr;
    ArticulationBody* parent = nullptr;
    ArticulationBody::JointType jointType = ArticulationBody::JointType::Fixed;
    btVector3 linear{0, 0, 0};
    btVector3 angular{0, 0, 0};
    btScalar q[4] = {0, 0, 0, 1};
    btScalar qd[3] = {0, 0, 0};
    bool wasRoot = false;
    btTransform frame;
  };
  struct Trigger {
    std::unique_ptr<btMultiBodyLinkCollider> object;
    std::unique_ptr<PhysicsObjectInfo> info;
    int body = 0;
    btTransform local;
  };
  // Per body: constants of its joint and frame.
  struct Link {
    ArticulationBody* body = nullptr;
    int parent = -1;  // index into links, -1 for the root
    int dofs = 0;
    int dofStart = 0;  // in the public reduced arrays (after the six root entries)
    // Rotation of the Bullet frame relative to the node (the anchor for links, identity for the root).
    btQuaternion frameInNode{0, 0, 0, 1};
    btVector3 comInNode{0, 0, 0};  // scaled node-space centre of mass
    // Spherical joints: the joint's zero pose as Bullet sees it, relative to the user's zero pose
    // (the middle of the limit ranges, so that lopsided ranges become symmetric).
    btQuaternion mid{0, 0, 0, 1};
    std::unique_ptr<btMultiBodyLinkCollider> collider;
    BodyShapes shapes;
    std::unique_ptr<PhysicsObjectInfo> info;
    btVector3 inertia{1, 1, 1};
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};
  };

  Articulation(PhysicsScene* scene, ArticulationBody* root);
  ~Articulation();

  PhysicsScene* scene;
  ArticulationBody* root;
  std::vector<Link> links;
  std::unique_ptr<btMultiBody> multiBody;
  std::vector<std::unique_ptr<btMultiBodyConstraint>> limits;
  // Joints with dry friction: a motor held at speed 0 (one of `limits`) and its body.
  struct FrictionMotor {
    btMultiBodyConstraint* motor;
    ArticulationBody* body;
    bool spherical;
  };
  std::vector<FrictionMotor> frictionMotors;
  std::vector<Trigger> triggers;
  bool dirty = true;
  int totalDofs = 0;

  // Bodies of the subtree in build order (parents first), with their parent indices.
  static void Collect(ArticulationBody* root, std::vector<ArticulationBody*>& bodies, std::vector<int>& parents);
  void Capture(std::vector<Carried>& out) const;
  void Build(const std::vector<ArticulationBody*>& bodies, const std::vector<int>& parents,
             const std::vector<Carried>& carried);
  void Release();

  // --- sleeping ---
  // Bullet has taken the articulation out of the simulation (it lay still for the scene's
  // sleepTime); its bodies keep their pose and zero velocities until something wakes it.
  bool Asleep() const;
  // Puts it back into the simulation at once and restarts its rest time.
  void WakeUp();
  // Applies the scene's sleep settings (also after a change at run time).
  void ApplySleepSettings();
  // After a sub-step: notices the moments Bullet put it to sleep or took it back in (an awake body
  // came close). Returns whether it was simulated in that sub-step.
  bool AfterSubStep();

  // --- per-step work ---
  void ApplyPendingForces();
  // Bounds the friction motors' impulses by their body's friction in effect (jointFriction ×
  // jointFrictionScale) over the coming sub-step; a bound of 0 builds no rows.
  void ApplyJointFriction(float subStepTime);
  void SnapshotVelocities();
  void ClampVelocities();
  void SyncTriggers();
  void ClearPendingForces();
  // Updates link poses from joint state and writes every body's pose to its node.
  void UpdateKinematics(bool writeNodes);
  // Writes every body's pose to its node from the current (valid) kinematics.
  void WriteNodes();

  // --- queries ---
  int Find(const ArticulationBody* body) const;
  btTransform Frame(int i);
  btVector3 LinearVelocity(int i);
  btVector3 AngularVelocity(int i);
  void InvalidateVelocities() { velocitiesValid = false; }
  void InvalidateKinematics() { kinematicsValid = velocitiesValid = dynamicsCacheValid = false; }
  // Joint state in the user's terms.
  ArticulationBody::ReducedSpace JointPosition(int i) const;
  void SetJointPosition(int i, const ArticulationBody::ReducedSpace& v);
  ArticulationBody::ReducedSpace JointVelocity(int i) const;
  void SetJointVelocity(int i, const ArticulationBody::ReducedSpace& v);
  // Exact impulse at a world point (linear) plus an angular impulse, on body i.
  void ApplyImpulse(int i, btVector3 point, btVector3 linear, btVector3 angular);
  // Impulse at body i's centre of mass that makes its linear (or angular) velocity `target`.
  void SetBodyVelocity(int i, btVector3 target, bool angularPart);
  void SetMass(int i, float mass);
  void SetInertia(int i, btVector3 inertia);
  btVector3 WorldInertiaApply(int i, btVector3 v);  // I_world · v

 private:
  void EnsureKinematics();
  void EnsureDynamicsCache();
  btVector3 BodyInertia(int i) const;

  btAlignedObjectArray<btQuaternion> worldToLocal;
  btAlignedObjectArray<btVector3> localOrigin;
  std::vector<btVector3> omegaBuf, velBuf;
  bool kinematicsValid = false;
  bool velocitiesValid = false;
  bool dynamicsCacheValid = false;
  bool wasAsleep = false;
  btAlignedObjectArray<btScalar> scratchR;
  btAlignedObjectArray<btVector3> scratchV;
  btAlignedObjectArray<btMatrix3x3> scratchM;
  std::vector<btScalar> jac, deltaV[3];
};
