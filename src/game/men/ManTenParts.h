#pragma once
// A man built of the ten standard body parts (hips as the root, head, thighs, lower legs, upper
// arms, forearms) with a foot point under each lower leg: the parts' template fields, the centre
// queries, the vital parts, forgetting a cut-off part, and the feet's ground-contact bookkeeping
// that benches and tools read. The walking controllers derive from it.
#include <vector>

#include "engine/Node.h"
#include "engine/Vector3.h"
#include "game/men/Man.h"

class ManTenParts : public Man {
 public:
  ManPart* hips = nullptr;
  ManPart* head = nullptr;
  ManPart* thighL = nullptr;
  ManPart* thighR = nullptr;
  ManPart* lowerLegL = nullptr;
  ManPart* lowerLegR = nullptr;
  ManPart* upperArmL = nullptr;
  ManPart* upperArmR = nullptr;
  ManPart* forearmL = nullptr;
  ManPart* forearmR = nullptr;
  Node* footL = nullptr;
  Node* footR = nullptr;

  // The parts' fields, in the templates' order (after the controller's settings).
  template <class V>
  void PartFields(V& v) {
    v("hips", hips);
    v("head", head);
    v("thighL", thighL);
    v("thighR", thighR);
    v("lowerLegL", lowerLegL);
    v("lowerLegR", lowerLegR);
    v("upperArmL", upperArmL);
    v("upperArmR", upperArmR);
    v("forearmL", forearmL);
    v("forearmR", forearmR);
    v("footL", footL);
    v("footR", footR);
  }

  ManPart* CenterPart() const override { return hips; }
  ArticulationBody* CenterBody() const override;
  Vector3 CenterPosition() const override;
  Vector3 CenterVelocity() const override;
  void ForgetPart(ManPart* part) override;
  bool IsVitalPart(const ManPart* part) const override {
    return part && (part == hips || part == thighL || part == thighR);
  }

  // --- read-only views for benches and tools ---
  virtual float ForceFactor() const = 0;
  // How often the energy guard has cleared the man's velocities.
  int EnergyResets() const { return energyResets; }
  // The assisting thrust applied in the last control step (zero for controllers without one).
  virtual Vector3 LastThrust() const { return Vector3::zero(); }
  // The lower leg touched ground in the last physics step (cleared by the next control step).
  bool LandedL() const { return landedL; }
  bool LandedR() const { return landedR; }
  // Where the lower leg's last ground contact was, and whether it pressed on the ground then (a
  // contact report also comes for a foot that only skims within the contact margin).
  Vector3 LandPointL() const { return landPointL; }
  Vector3 LandPointR() const { return landPointR; }
  bool PressedL() const { return pressedL; }
  bool PressedR() const { return pressedR; }

 protected:
  // Part i of the ten, in field order (hips first); null when it is missing.
  ManPart* PartAt(int i) const;
  void EnumerateBodies(std::vector<ArticulationBody*>& out) const override;
  // Gives each part's renderer its template materials, then the rival's look and the colour: the
  // parts copy their renderers' materials when they start, so this comes before their ManualStart.
  void DressParts(const Materials* materials, std::optional<Vector3> rgb);
  // The ground-hit rule: lower legs take no damage; a damaged part that is cut kills through a
  // vital part (Crash) and otherwise breaks off with a sound and the given vibration.
  void HitGround(ManPart* part, Vector3 dv, Vector3 contactPoint, Vector3 contactNormal,
                 IManLevel::Vibration breakVibration);
  // Records a lower leg's ground contact: -1 when the body is no lower leg, else 0 (left) or 1.
  int NoteFootContact(const ArticulationBody* body, const Collision& collision);
  void ClearFootContacts() { landedL = landedR = false; }
  // The energy guard: a jump of `threshold` or more in one step clears the man's velocities and
  // logs it. Returns true when it fired.
  bool GuardEnergy(float threshold);

  float energy = 0;
  int energyResets = 0;

 private:
  bool landedL = false;
  bool landedR = false;
  Vector3 landPointL, landPointR;
  bool pressedL = false;
  bool pressedR = false;
};
