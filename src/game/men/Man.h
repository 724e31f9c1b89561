#pragma once
// Abstract base of a physics-driven walking man made of articulated, cuttable body parts: life
// flags, loading, warping, colouring, death and its sounds, and the leg mathematics that the
// walking controllers share (hip solver, joint angles, force couples).
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/render/Material.h"
#include "framework/PidController1.h"
#include "framework/PidSettings.h"
#include "game/men/IManLevel.h"

class ArticulationBody;
class Collision;
class ManPart;
class Blade;
class Template;

class Man : public Component {
 public:
  enum class CauseOfDeath : int32_t { Crash = 0, MyBlade = 1, OtherBlade = 2, Fall = 3 };
  enum class Se : int32_t { Foot = 0, Break = 1, Crash = 2, Fall = 3 };
  using Materials = std::vector<std::shared_ptr<Material>>;

  Vector3 MassCenter() const { return massCenter; }
  bool Goaled() const { return goaled; }
  bool Alive() const { return alive; }
  bool Crashed() const { return crashed; }
  // What killed the man (meaningful once he is no longer alive).
  CauseOfDeath Cause() const { return causeOfDeath; }

  virtual ManPart* CenterPart() const = 0;
  virtual ArticulationBody* CenterBody() const = 0;
  virtual Vector3 CenterPosition() const = 0;
  virtual Vector3 CenterVelocity() const = 0;
  virtual Vector3 LastMoveForward() const = 0;
  virtual bool OnceLanded() const { return false; }
  virtual void ManualStart(IManLevel* level, const Materials* materials, std::optional<Vector3> rgb) = 0;
  virtual void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                 Quaternion roadPose, Vector3 roadCenter, float goalHeightForDeathCheck) = 0;
  virtual void ManualUpdate(float deltaTime) = 0;
  virtual void Fix(const Velbo::PidSettings& /*pid*/) {}
  virtual void OnLand(ArticulationBody* body, const Collision& collision, bool entering, bool isFootCollider) = 0;
  virtual void OnHitGround(ManPart* part, Vector3 dv, Vector3 contactPoint, Vector3 contactNormal) = 0;
  // A part touched a blade that is not this man's: it is cut by the plane that holds the blade's
  // edge and the contact normal. A cut through a vital part kills (MyBlade when the blade is the
  // player's, OtherBlade otherwise); any other cut part breaks off with a sound.
  virtual void OnHitBlade(ManPart* part, Blade* blade, Vector3 contactPoint, Vector3 contactNormal);
  // A part passed through a blade's trigger: cut without separating push by the plane that holds the
  // edge and the part's motion, through the edge's centre; a vital cut kills with OtherBlade.
  virtual void OnHitBladeTrigger(ManPart* part, Blade* blade);
  // Parts whose cut kills the man (the centre part by default).
  virtual bool IsVitalPart(const ManPart* part) const { return part && part == CenterPart(); }
  virtual void SetTiltMultiplier(float /*value*/) {}
  // A part of this man is being destroyed (cut off and replaced by a clone): the controller drops
  // its links to it, so that it is skipped as a missing part from then on.
  virtual void ForgetPart(ManPart* /*part*/) {}

  // The template "Men/" + name, or null when there is none (the caller instantiates it).
  static std::shared_ptr<const Template> Load(const std::string& name);
  // Moves the whole man: the root body to p and pose, every joint back to rest.
  void Warp(Vector3 p, Quaternion pose);
  // Counts only for parts strictly below the centre part (not the centre itself, not cut-off pieces).
  void OnGoal(ManPart* part);
  void SetColor(std::optional<Vector3> rgb);
  void ResetColor();
  void Die(CauseOfDeath cause);

  // --- leg mathematics shared by the controllers ---
  // Half of the sum of kinetic energy and m·(-gy)·y over every articulation body under the man.
  static float CalcEnergy(const Man& man);
  // Squared distance of the two-link foot from the goal (y down, z forward) at hip angle t, knee s.
  static float CalcHipsAngleF(float a, float b, float t, float s, float y, float z);
  static float CalcHipsAngleFPrime(float a, float b, float t, float s, float y, float z);
  static void CalcHipsAngleNewton(float& t, float& error, float a, float b, float s, float y, float z, float t0,
                                  float torrelance, int maxIteration);
  // Best hip angle over nine Newton starts from -π to π, plus the caller's offset hipsAngle.
  static float CalcHipsAngle(float hipsAngle, float kneeAngle, float thighLength, float shinLength, float height,
                             float zOffset);
  // Angle of the child's down axis from the parent's down axis towards the parent's forward axis.
  static float CalcCurrentAngle(const Node& child, const Node& parent);
  // Drives a joint by a couple on the body and the opposite couple on its parent; returns the
  // parent's force G.
  static Vector3 UpdateJoint(Vector3 axis, ArticulationBody* parentBody, ArticulationBody* body, float currentAngle,
                             float targetAngle, float effortRadius, Velbo::PidController1& pid, float deltaTime,
                             float forceFactor);
  static void CalcFootYz(float& y, float& z, const ManPart& thigh, const Node& foot, Vector3 hipsY, Vector3 hipsZ);
  static void UpdateLeg(float y, float z, float lSumMax, float l0, float l1, ManPart& lowerLeg, ManPart& thigh,
                        ManPart& hips, const Node& hipsTransform, float forceFactor, float deltaTime, Vector3 hipsY,
                        Vector3 hipsZ, Velbo::PidController1& shinPid, Velbo::PidController1& thighPid,
                        float hipsAngleGoal, float effortDistance, float emergencyHipsAngle, bool kneeAsAncle);

  // The sound, vibration and crash flag a death by `cause` gives.
  struct DeathEffect {
    Se se;
    IManLevel::Vibration vibration;
    bool crashed;
  };
  static DeathEffect CalcDeathEffect(CauseOfDeath cause, bool belongsToPlayer);

 protected:
  // Every articulation body of the man that counts for the centre of mass.
  virtual void EnumerateBodies(std::vector<ArticulationBody*>& out) const = 0;
  void ReplaceMaterials(const Materials* materials);
  void UpdateMassCenter();
  void PlayFootSound(float relativeSpeed);
  void PlaySe(Se se, Vector3 position, IManLevel::Vibration vibration);
  float RandomRange(float lo, float hi);

  IManLevel* level = nullptr;
  bool alive = false;
  bool crashed = false;
  bool goaled = false;
  CauseOfDeath causeOfDeath = CauseOfDeath::Crash;
  Vector3 massCenter;
  // Each material copy this man coloured, with the shared source it replaced.
  std::map<std::shared_ptr<Material>, std::shared_ptr<Material>> colorChangedToOrig;

 private:
  std::vector<ArticulationBody*> bodyScratch;
  std::mt19937 random{0x3a11};
};
