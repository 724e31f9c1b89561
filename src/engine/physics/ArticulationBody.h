#pragma once
// One body of an articulation: a tree of bodies joined by joints and simulated in reduced
// coordinates (one btMultiBody). The top-most ArticulationBody of a node subtree is the root (a free
// floating base unless `immovable`); every ArticulationBody below it is a link whose joint joins it
// to the nearest ArticulationBody above. Any change of that structure (re-parent, destroy,
// deactivate, a new body, a clone as a new root, a collider change) rebuilds the multibody before
// the next step or query, carrying the joint positions, joint velocities and root state over.
//
// Joint frames: `anchorPosition`/`anchorRotation` place the joint in this body's node space;
// `parentAnchorPosition`/`parentAnchorRotation` place it in the parent body's node space. The joint
// is at its zero pose when both frames coincide. A revolute joint turns about the joint frame's x
// axis. A spherical joint swings about x and y and twists about z of the joint frame (build the
// joint frame with z along the bone). Limits are in degrees and may be lopsided.
// Units: metres, kilograms, seconds; joint positions in radians, joint velocities in rad/s.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Serialization.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/physics/ForceMode.h"

class Articulation;

class ArticulationBody : public Component {
  TW_FIELDS(ArticulationBody)

 public:
  enum class JointType { Fixed = 0, Revolute = 1, Spherical = 2 };

  // A joint range in degrees about one axis of the joint frame.
  struct Limit {
    bool limited = false;
    float lower = 0;
    float upper = 0;
    template <class V>
    void Fields(V& v) {
      v("limited", limited);
      v("lower", lower);
      v("upper", upper);
    }
  };

  // Joint-space values of one body: up to three degrees of freedom.
  struct ReducedSpace {
    int dofCount = 0;
    float values[3] = {0, 0, 0};
    ReducedSpace() = default;
    explicit ReducedSpace(int count) : dofCount(count) {}
    explicit ReducedSpace(float a) : dofCount(1), values{a, 0, 0} {}
    ReducedSpace(float a, float b, float c) : dofCount(3), values{a, b, c} {}
    float& operator[](int i) { return values[i]; }
    float operator[](int i) const { return values[i]; }
  };

  template <class V>
  void Fields(V& v) {
    v("jointType", jointType);
    v("mass", mass);
    v("centerOfMass", centerOfMass);
    v("inertiaTensor", inertiaTensor);
    v("inertiaScale", inertiaScale);
    v("immovable", immovable);
    v("anchorPosition", anchorPosition);
    v("anchorRotation", anchorRotation);
    v("parentAnchorPosition", parentAnchorPosition);
    v("parentAnchorRotation", parentAnchorRotation);
    v("matchAnchors", matchAnchors);
    v("xLimit", xLimit);
    v("yLimit", yLimit);
    v("zLimit", zLimit);
    v("limitImpulse", limitImpulse);
    v("jointDamping", jointDamping);
    v("jointFriction", jointFriction);
    v("linearDamping", linearDamping);
    v("angularDamping", angularDamping);
    v("maxAngularVelocity", maxAngularVelocity);
  }

  // --- fields as a template sets them (at run time use the setters) ---
  JointType jointType = JointType::Fixed;
  float mass = 1;
  // Centre of mass in node space (node scale applies).
  Vector3 centerOfMass;
  // Principal moments about the joint frame's axes (the node axes for the root) at the centre of
  // mass; zero means "from the colliders".
  Vector3 inertiaTensor;
  // Multiplies the inertia, computed or set (heavier-feeling limbs steady a 50 Hz controller).
  float inertiaScale = 1;
  // Root only: a fixed base.
  bool immovable = false;
  Vector3 anchorPosition;
  Quaternion anchorRotation;
  Vector3 parentAnchorPosition;
  Quaternion parentAnchorRotation;
  // When set, the parent anchor is computed from the pose at the first build (that pose becomes the
  // joint's zero pose) and the flag is cleared, so that a clone keeps the same zero pose.
  bool matchAnchors = true;
  // Revolute: xLimit. Spherical: swing about x (xLimit), about y (yLimit), twist about z (zLimit).
  Limit xLimit, yLimit, zLimit;
  // Largest impulse a limit may apply in one sub-step.
  float limitImpulse = 1000;
  // Joint torque -jointDamping × joint velocity, applied every sub-step.
  float jointDamping = 0;
  // Dry friction of the joint (N·m): up to this torque holds the joint still, solved with the
  // contacts as a motor with target speed 0, so that a limp limb stops instead of creeping on.
  float jointFriction = 0;
  // Share of jointFriction in effect (not saved, 1 on every new body): the owner of a driven body
  // lowers it while its drives hold the joints, and a joint without friction costs no solver rows.
  float jointFrictionScale = 1;
  // Root only: Bullet damping of the whole articulation (fraction lost per second, roughly).
  float linearDamping = 0.04f;
  float angularDamping = 0.04f;
  // Cap of this body's joint speed (rad/s) and, on the root, of its angular speed; after every
  // sub-step. 0 or less means no cap.
  float maxAngularVelocity = 50;

  ArticulationBody();
  ~ArticulationBody() override;

  // --- structure ---
  // Call after changing a joint field (jointType, anchors, limits, inertia settings) at run time:
  // the articulation is rebuilt before the next step or query.
  void MarkChanged();
  bool IsRoot();
  // The root body of this body's articulation (itself for a root), none while inactive.
  ArticulationBody* Root();
  ArticulationBody* ParentBody();
  // Position in the articulation: 0 for the root, then links in depth-first order; -1 when inactive.
  int Index();
  // Degrees of freedom of the joint: 0 fixed (and the root), 1 revolute, 3 spherical.
  int DofCount() const;
  // Unique per body for the process's lifetime (clones get new ones).
  int InstanceId() const { return instanceId; }
  // Where this body's values start in the articulation's reduced arrays (see GetJointPositions).
  int DofStartIndex();

  // --- joint state (this body's own degrees of freedom) ---
  // Revolute: the angle about x. Spherical: the rotation vector (axis × angle) of the joint's
  // rotation from its zero pose, in the joint frame. Velocities: rad/s, spherical ones as the
  // angular velocity in the joint frame. Forces: the joint torque applied in every sub-step of the
  // next step (added to whatever the joint damping gives).
  ReducedSpace JointPosition();
  void SetJointPosition(const ReducedSpace& value);
  ReducedSpace JointVelocity();
  void SetJointVelocity(const ReducedSpace& value);
  ReducedSpace JointForce();
  void SetJointForce(const ReducedSpace& value);

  // --- whole-articulation reduced arrays (call on any body; they describe its articulation) ---
  // Layout: six root entries first (positions: root centre of mass x y z and rotation vector;
  // velocities: linear then angular velocity; forces: pending force then torque), then each
  // link's DofCount values at its DofStartIndex. Returns the total length.
  int GetJointPositions(std::vector<float>& out);
  int GetJointVelocities(std::vector<float>& out);
  int GetJointForces(std::vector<float>& out);
  void SetJointPositions(const std::vector<float>& values);
  void SetJointVelocities(const std::vector<float>& values);
  void SetJointForces(const std::vector<float>& values);
  // Each body's start index, by Index().
  void GetDofStartIndices(std::vector<int>& out);

  // --- pose and motion ---
  // Moves the whole articulation so that the root's node gets this pose; velocities are kept.
  void TeleportRoot(Vector3 position, Quaternion rotation);
  Vector3 WorldCenterOfMass();
  // The joint anchor (anchorPosition) in world space.
  Vector3 AnchorWorldPosition();
  // World velocity of the centre of mass, world angular velocity (rad/s).
  Vector3 Velocity();
  Vector3 AngularVelocity();
  // The root's velocities are set exactly. A link's are changed by the impulse (or angular impulse)
  // at its centre of mass that gives it exactly this velocity; the rest of the articulation reacts
  // as it would to such a blow.
  void SetVelocity(Vector3 value);
  void SetAngularVelocity(Vector3 value);
  Vector3 GetPointVelocity(Vector3 worldPoint);
  // Translational plus rotational kinetic energy of this body alone (J), with its full inertia.
  float KineticEnergy();

  float Mass() const { return mass; }
  // Changes the mass; an inertia computed from the colliders scales with it.
  void SetMass(float value);
  // Principal moments used (after inertiaScale), about the body's frame axes.
  Vector3 InertiaTensor();
  void SetInertiaTensor(Vector3 value);

  // --- sleeping (PhysicsScene::sleepEnabled) ---
  // Whether this body's articulation lies asleep, out of the simulation.
  bool IsSleeping();
  // Wakes the whole articulation; it must then rest for the scene's sleepTime again to sleep.
  void WakeUp();

  // --- forces (world frame) ---
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);

  // --- engine internals ---
  Articulation* GetArticulation() const { return articulation; }
  void OnActiveChanged(bool activeInHierarchy) override;
  void OnDestroy() override;

 private:
  friend class Articulation;
  friend class PhysicsScene::Internals;
  // Makes sure the articulation is built and current; false when the body takes no part now.
  bool Ensure();
  // Wakes the articulation when a force or torque given to it is not zero.
  void WakeIfNonZero(Vector3 force, Vector3 torque);

  int instanceId;
  PhysicsScene* scene = nullptr;
  Articulation* articulation = nullptr;
  int linkIndex = -1;  // Bullet link index, -1 for the base
  Vector3 pendingForce;
  Vector3 pendingTorque;
  ReducedSpace pendingJointForce;
  Vector3 computedInertia;
};
