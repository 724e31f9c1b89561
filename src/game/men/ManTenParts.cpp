/*
 * Looks up, hurts and tracks the ten parts through pointers that turn null as parts are cut off.
 * Whole-body work goes through PartAt and skips the nulls, while the centre position and velocity
 * need the hips. The landed flags last until ClearFootContacts drops them, and GuardEnergy
 * compares each energy with the one stored by the call before.
 */
#include "game/men/ManTenParts.h"

#include <cassert>
#include <charconv>
#include <string>

#include "engine/Log.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/ArticulationBodyUtility.h"
#include "engine/physics/Collision.h"
#include "game/ManPart.h"

ArticulationBody* ManTenParts::CenterBody() const { return hips ? hips->Body() : nullptr; }
// Unlike CenterBody, which answers null without hips, the position and velocity have no fallback
// and may only be asked while the hips exist.
Vector3 ManTenParts::CenterPosition() const {
  assert(hips && "the man has no hips");
  return hips->GetNode()->Position();
}
Vector3 ManTenParts::CenterVelocity() const {
  assert(hips && "the man has no hips");
  return hips->Body()->Velocity();
}

// The array is built anew on each call, so a part cleared by ForgetPart reads as null at once.
ManPart* ManTenParts::PartAt(int i) const {
  assert(i >= 0 && i < 10);
  ManPart* parts[] = {hips, head, thighL, thighR, lowerLegL, lowerLegR, upperArmL, upperArmR, forearmL, forearmR};
  return parts[i];
}

void ManTenParts::EnumerateBodies(std::vector<ArticulationBody*>& out) const {
  for (int i = 0; i < 10; ++i)
    if (ManPart* p = PartAt(i); p && p->Body()) out.push_back(p->Body());
}

void ManTenParts::DressParts(const Materials* materials, std::optional<Vector3> rgb) {
  for (int i = 0; i < 10; ++i)
    if (ManPart* p = PartAt(i)) p->EnsureMaterials();
  ReplaceMaterials(materials);
  SetColor(rgb);
}

// Clears just the pointers equal to this part; other parts of the same limb need calls of their
// own. The feet are found by ancestry instead, so cutting a part higher up the leg also drops a
// foot whose node still hangs below it.
void ManTenParts::ForgetPart(ManPart* part) {
  assert(part);
  for (ManPart** p : {&hips, &head, &thighL, &thighR, &lowerLegL, &lowerLegR, &upperArmL, &upperArmR, &forearmL,
                      &forearmR})
    if (*p == part) *p = nullptr;
  // The foot points live under the lower legs and go with them.
  if (footL && part->GetNode() && footL->IsDescendantOf(part->GetNode())) footL = nullptr;
  if (footR && part->GetNode() && footR->IsDescendantOf(part->GetNode())) footR = nullptr;
}

void ManTenParts::HitGround(ManPart* part, Vector3 dv, Vector3 contactPoint, Vector3 contactNormal,
                            IManLevel::Vibration breakVibration) {
  assert(part);
  if (part == lowerLegL || part == lowerLegR) return;
  // A hit that the part withstands ends here, with neither death nor sound.
  if (!part->Damage(dv, contactPoint, contactNormal)) return;
  if (IsVitalPart(part))
    Die(CauseOfDeath::Crash);
  else
    PlaySe(Se::Break, contactPoint, breakVibration);
}

namespace {
// Contacts reported with a larger gap are a foot passing just above the ground.
constexpr float kPressedSeparation = 0.002f;

std::string FloatText(float v) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}
}  // namespace

// A skimming contact still counts as landed; only the pressed flag tells it apart. A separation of
// 0.001 is pressed, 0.003 is not. The latest contact overwrites the earlier ones.
int ManTenParts::NoteFootContact(const ArticulationBody* body, const Collision& collision) {
  bool pressed = collision.contact.separation <= kPressedSeparation;
  if (lowerLegL && body == lowerLegL->Body()) {
    landedL = true;
    landPointL = collision.contact.point;
    pressedL = pressed;
    return 0;
  }
  if (lowerLegR && body == lowerLegR->Body()) {
    landedR = true;
    landPointR = collision.contact.point;
    pressedR = pressed;
    return 1;
  }
  return -1;
}

// Only a rise fires: with 20 stored and a threshold of 50, an energy of 70 does and 69 does not.
// The value stored is the one measured before the velocities were cleared.
bool ManTenParts::GuardEnergy(float threshold) {
  float e = CalcEnergy(*this);
  bool fired = e - energy >= threshold;
  if (fired) {
    // A jump this large in one step means the simulation blew up.
    if (hips) ArticulationBodyUtility::ResetVelocityBranch(hips->Body());
    Log::Info("RESET: " + FloatText(e - energy));
    ++energyResets;
  }
  energy = e;
  return fired;
}
