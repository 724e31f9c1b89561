/*
 * Handles a man as a whole: placing, colouring, cutting, dying, his sounds and the forces in his
 * legs. A blade hit becomes a plane through the edge direction; if the part is really cut, a vital
 * one leads to Die, another only to a breaking sound. Sounds go out through the level, and without
 * one he is silent. Colouring swaps in material copies and remembers their originals for
 * ResetColor. For a leg, CalcFootYz measures the foot from the hip, UpdateLeg turns that into knee
 * and hip angles, and UpdateJoint pushes both joints towards them.
 */
#include "game/men/Man.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/ArticulationBodyUtility.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/MeshRenderer.h"
#include "game/ManPart.h"
#include "game/Player.h"
#include "game/hazards/Blade.h"
#include "mesh/Plane.h"
#include "math/ColorUtility.h"
#include "math/MathUtility.h"

std::shared_ptr<const Template> Man::Load(const std::string& name) {
  std::string path = "Men/" + name;
  // Checked before loading, so that an unknown name gives null here instead of the error
  // LoadTemplate raises for a missing resource.
  if (!Resources::IsValidPath(path) || Resources::Resolve(path, {".json"}).empty()) return nullptr;
  return Resources::LoadTemplate(path);
}

void Man::Warp(Vector3 p, Quaternion pose) {
  ArticulationBody* body = CenterBody();
  assert(body && "a man is warped by his centre body");
  // The root body's frame is its node, so teleporting the root places the node (and its centre of
  // mass, which the templates put at the node) at p.
  body->TeleportRoot(p, pose);
  ArticulationBodyUtility::ResetBranch(body);
  // The centre of mass is a stored value and would otherwise still be the one from before the
  // jump.
  UpdateMassCenter();
}

void Man::UpdateMassCenter() {
  bodyScratch.clear();
  EnumerateBodies(bodyScratch);
  Vector3 sum;
  float mass = 0;
  for (ArticulationBody* b : bodyScratch) {
    sum += b->WorldCenterOfMass() * b->Mass();
    mass += b->Mass();
  }
  // Weighted by mass: 3 units at x = 0 and 1 unit at x = 4 give x = 1. Without any mass the
  // division is skipped.
  massCenter = mass > 0 ? sum / mass : sum;
}

void Man::OnGoal(ManPart* part) {
  ManPart* center = CenterPart();
  // Only a part whose node hangs below the centre part can score, so a piece outside that tree
  // does not finish for him.
  if (center && part && center->IsAncestorOf(part->GetNode())) goaled = true;
}

namespace {
// Footstep clips, named at start-up, so that a footstep inside the physics step (the first one
// included) builds no string.
const std::string kShoes[4] = {"革靴で歩く_0", "革靴で歩く_1", "革靴で歩く_2", "革靴で歩く_3"};
const std::string kHeels[4] = {"ハイヒールで歩く_0", "ハイヒールで歩く_1", "ハイヒールで歩く_2", "ハイヒールで歩く_3"};

// Depth-first over the node tree, this node first.
template <class F>
void WalkNodes(Node* node, F&& f) {
  f(node);
  for (int i = 0; i < node->ChildCount(); ++i) WalkNodes(node->Child(i), f);
}

float EnergyOf(const Node* node, float gy) {
  float e = 0;
  if (auto* b = node->GetComponent<ArticulationBody>(); b && node->ActiveInHierarchy()) {
    Vector3 v = b->Velocity();
    Vector3 w = b->AngularVelocity();
    Vector3 inertia = b->InertiaTensor();
    float m = b->Mass();
    e += m * v.SqrMagnitude() + inertia.x * w.x * w.x + inertia.y * w.y * w.y + inertia.z * w.z * w.z -
         m * node->Position().y * gy;
  }
  for (int i = 0; i < node->ChildCount(); ++i) e += EnergyOf(node->Child(i), gy);
  return e;
}

}  // namespace

float Man::CalcEnergy(const Man& man) {
  const Node* node = man.GetNode();
  float gy = PhysicsScene::Of(node).gravity.y;
  return 0.5f * EnergyOf(node, gy);
}

void Man::SetColor(std::optional<Vector3> rgb) {
  if (!rgb) return;
  float h, s, l;
  ColorUtility::RgbToHsl(h, s, l, Color(rgb->x, rgb->y, rgb->z, 1));
  Color emission = ColorUtility::HslToRgb(h, s, l / 5.3125f);
  // Pale or dull colours come out more metallic than vivid ones. Pure red has s = 1 and l = 0.5,
  // so metalness is 0.25 and the albedo becomes (1, 0.125, 0.125) after clamping.
  float metalness = 1 - (s + l) / 2;
  Color albedo(Mathf::Clamp01(rgb->x + metalness / 2), Mathf::Clamp01(rgb->y + metalness / 2),
               Mathf::Clamp01(rgb->z + metalness / 2), 1);
  auto recolour = [&](Material& m) {
    m.SetColor("_BaseColor", albedo);
    m.SetFloat("_Metallic", metalness);
    m.SetColor("_EmissionColor", emission);
  };
  WalkNodes(GetNode(), [&](Node* node) {
    auto* renderer = node->GetComponent<MeshRenderer>();
    if (!renderer) return;
    Materials list = renderer->SharedMaterials();
    bool madeCopy = false;
    for (auto& slot : list) {
      if (!slot || slot->name.find("Blade") != std::string::npos) continue;
      // This slot already holds a copy from an earlier call. Recolouring it in place keeps the map
      // pointing at the true original; a copy of the copy would make ResetColor return to the
      // previous colour.
      if (colorChangedToOrig.count(slot)) {
        recolour(*slot);
        continue;
      }
      // The original may be shared with other renderers, so only a copy is coloured.
      auto copy = std::make_shared<Material>(*slot);
      colorChangedToOrig[copy] = slot;
      recolour(*copy);
      slot = copy;
      madeCopy = true;
    }
    if (madeCopy) renderer->SetSharedMaterials(std::move(list));
  });
}

void Man::ResetColor() {
  WalkNodes(GetNode(), [&](Node* node) {
    auto* renderer = node->GetComponent<MeshRenderer>();
    if (!renderer) return;
    Materials list = renderer->SharedMaterials();
    bool changed = false;
    for (auto& slot : list) {
      // Slots that SetColor never replaced, blades among them, are not in the map and stay as they
      // are.
      auto it = slot ? colorChangedToOrig.find(slot) : colorChangedToOrig.end();
      if (it == colorChangedToOrig.end()) continue;
      slot = it->second;
      changed = true;
    }
    if (changed) renderer->SetSharedMaterials(std::move(list));
  });
}

void Man::ReplaceMaterials(const Materials* materials) {
  if (!materials) return;
  WalkNodes(GetNode(), [&](Node* node) {
    if (auto* renderer = node->GetComponent<MeshRenderer>()) {
      Materials list = renderer->SharedMaterials();
      bool changed = false;
      for (auto& slot : list) {
        if (!slot) continue;
        for (auto& m : *materials) {
          // Matched by name, which a coloured copy takes over from its original, so coloured slots
          // are replaced too.
          if (m && m->name == slot->name) {
            slot = m;
            changed = true;
            break;
          }
        }
      }
      if (changed) renderer->SetSharedMaterials(std::move(list));
    }
    if (auto* part = node->GetComponent<ManPart>()) part->ReplaceCutFaceMaterial(*materials);
  });
}

Man::DeathEffect Man::CalcDeathEffect(CauseOfDeath cause, bool belongsToPlayer) {
  using V = IManLevel::Vibration;
  switch (cause) {
    case CauseOfDeath::Crash: return {Se::Crash, belongsToPlayer ? V::Strong : V::None, true};
    case CauseOfDeath::MyBlade: return {Se::Break, V::Strong, true};
    case CauseOfDeath::OtherBlade: return {Se::Break, belongsToPlayer ? V::Strong : V::None, true};
    default: return {Se::Fall, V::None, false};
  }
}

void Man::Die(CauseOfDeath cause) {
  // Only the first cause counts: a later cut through a vital part changes nothing and plays no
  // second sound.
  if (!alive) return;
  alive = false;
  causeOfDeath = cause;
  DeathEffect effect = CalcDeathEffect(cause, GetOwner<Player>(GetNode()) != nullptr);
  if (effect.crashed) crashed = true;
  PlaySe(effect.se, CenterPosition(), effect.vibration);
}

void Man::OnHitBlade(ManPart* part, Blade* blade, Vector3 contactPoint, Vector3 contactNormal) {
  if (!part || !blade) return;
  // The plane contains both the edge and the contact normal, so the cut goes straight into the
  // surface. An edge along (0, 1, 0) meeting a normal of (1, 0, 0) gives n = (0, 0, -1).
  Vector3 n = Vector3::Cross(blade->EdgeVector(), contactNormal).Normalized();
  // An edge pointing along the contact normal spans no plane: nothing is cut.
  if (n == Vector3::zero() || !part->Cut(Plane::FromNormalAndPoint(n, contactPoint), false)) return;
  if (IsVitalPart(part))
    Die(GetOwner<Player>(blade->GetNode()) ? CauseOfDeath::MyBlade : CauseOfDeath::OtherBlade);
  else
    PlaySe(Se::Break, contactPoint, IManLevel::Vibration::None);
}

void Man::OnHitBladeTrigger(ManPart* part, Blade* blade) {
  if (!part || !blade) return;
  // A trigger reports no contact normal, so the part's motion takes its place: the plane contains
  // the edge and the velocity, and passes through the edge's centre. The part must have a body.
  Vector3 n = Vector3::Cross(blade->EdgeVector(), part->Body()->Velocity()).Normalized();
  // A part at rest, or moving along the edge, spans no plane with it.
  if (n == Vector3::zero() || !part->Cut(Plane::FromNormalAndPoint(n, blade->EdgeCenter()), true)) return;
  if (IsVitalPart(part))
    Die(CauseOfDeath::OtherBlade);
  else
    PlaySe(Se::Break, part->Body()->WorldCenterOfMass(), IManLevel::Vibration::None);
}

float Man::RandomRange(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }

void Man::PlaySe(Se se, Vector3 position, IManLevel::Vibration vibration) {
  // Without this check a footstep would reach the default case and be played as a fall.
  if (se == Se::Foot) throw std::invalid_argument("Use PlayFootSound instead.");
  bool v21 = level && level->SoundVersion() == 21;
  const char* clip = nullptr;
  float volume = -12;
  bool listenerIsCamera = false;
  switch (se) {
    case Se::Break: clip = "ガラスが割れる3"; break;
    case Se::Crash: clip = "ガラスが割れる2"; break;
    default:
      clip = v21 ? "男性の悲鳴フェードアウト" : nullptr;
      volume = -24;
      listenerIsCamera = true;
      break;
  }
  // Drawn before the early return, so the random sequence advances equally whether or not a sound
  // is played.
  float pitch = RandomRange(0.75f, 1.33f);
  if (!clip || !level) return;
  if (v21) volume += 6;
  volume = std::fmin(volume, 0.0f);
  level->PlaySe(this, clip, volume, pitch, position, listenerIsCamera, vibration);
}

void Man::PlayFootSound(float relativeSpeed) {
  // The speed must be above zero for a finite logarithm. Speed 1 gives l = 0 and volume -12, speed
  // 10 gives l = 1 and volume 0.
  float l = std::log10(relativeSpeed);
  int n = std::uniform_int_distribution<int>(0, 3)(random);
  const std::string* clip = &kShoes[n];
  float pitch = RandomRange(0.75f, 1.33f);
  float volume = 12 * l - 12;
  if (level && level->SoundVersion() == 21) {
    pitch = Mathf::Clamp(0.75f * l + 0.75f, 0.75f, 2.0f);
    if (!level->IsMine(this)) {
      clip = &kHeels[n];
      pitch *= 0.75f;
      volume -= 6;
    }
  }
  if (level) level->PlaySe(this, *clip, volume, pitch, CenterPosition(), false, IManLevel::Vibration::None);
}

// --- leg mathematics ---

float Man::CalcHipsAngleF(float a, float b, float t, float s, float y, float z) {
  // Squared distance between the foot and its goal, with the thigh at angle t from the y axis and
  // the shin turned a further s.
  float dy = a * std::cos(t) + b * std::cos(t + s) - y;
  float dz = a * std::sin(t) + b * std::sin(t + s) - z;
  return dy * dy + dz * dz;
}

float Man::CalcHipsAngleFPrime(float a, float b, float t, float s, float y, float z) {
  return 2 * y * (a * std::sin(t) + b * std::sin(t + s)) - 2 * z * (a * std::cos(t) + b * std::cos(t + s));
}

void Man::CalcHipsAngleNewton(float& t, float& error, float a, float b, float s, float y, float z, float t0,
                              float torrelance, int maxIteration) {
  t = t0;
  error = std::fabs(CalcHipsAngleF(a, b, t0, s, y, z));
  for (int i = 0; i < maxIteration; ++i) {
    if (error < torrelance) return;
    // The squared distance touches zero without crossing it, so close to a solution each Newton
    // step only about halves the angle error. That is why a dozen steps are allowed.
    float tn = t - CalcHipsAngleF(a, b, t, s, y, z) / CalcHipsAngleFPrime(a, b, t, s, y, z);
    float en = std::fabs(CalcHipsAngleF(a, b, tn, s, y, z));
    // A step out of [-π, π] or one that does not improve ends the run at the last angle. Written so
    // that a not-a-number step (zero derivative at 0/0) is refused too instead of reaching the joints.
    if (!(std::fabs(tn) <= MathUtility::Pi) || !(en <= error)) return;
    t = tn;
    error = en;
  }
}

float Man::CalcHipsAngle(float hipsAngle, float kneeAngle, float thighLength, float shinLength, float height,
                         float zOffset) {
  float bestError = std::numeric_limits<float>::max();
  float bestAngle = -MathUtility::Pi;
  for (int i = 0; i <= 8; ++i) {
    // Nine starts from -π to π, a quarter of π apart, because a single run can stop early: one
    // that starts where the derivative is almost zero leaps out of range at once. The best run
    // wins.
    float t0 = (i / 4.0f - 1) * MathUtility::Pi;
    float t, error;
    CalcHipsAngleNewton(t, error, thighLength, shinLength, kneeAngle, height, zOffset, t0, 1e-6f, 12);
    if (error < bestError) {
      bestError = error;
      bestAngle = t;
    }
    if (bestError < 1e-6f) break;
  }
  return bestAngle + hipsAngle;
}

float Man::CalcCurrentAngle(const Node& child, const Node& parent) {
  return MathUtility::CalcProjectedAngle(-child.Up(), -parent.Up(), parent.Forward());
}

Vector3 Man::UpdateJoint(Vector3 axis, ArticulationBody* parentBody, ArticulationBody* body, float currentAngle,
                         float targetAngle, float effortRadius, Velbo::PidController1& pid, float deltaTime,
                         float forceFactor) {
  assert(parentBody && body);
  Vector3 anchor = body->AnchorWorldPosition();
  float f = pid.Update(currentAngle, targetAngle, deltaTime) * forceFactor;
  Vector3 v = (body->WorldCenterOfMass() - anchor).Normalized();
  // The two opposite forces add up to no net push, only a turn. With the axis at right angles to
  // v, the torque is 2 * effortRadius * f against the axis; radius 0.5 and f = 10 give 10. The
  // parent gets the opposite turn below, so the pair adds no spin to the man as a whole.
  Vector3 force = Vector3::Cross(axis, v) * f;
  body->AddForceAtPosition(force, anchor - v * effortRadius);
  body->AddForceAtPosition(-force, anchor + v * effortRadius);
  Vector3 u = (parentBody->WorldCenterOfMass() - anchor).Normalized();
  Vector3 g = Vector3::Cross(axis, u) * f;
  parentBody->AddForceAtPosition(-g, anchor - u * effortRadius);
  parentBody->AddForceAtPosition(g, anchor + u * effortRadius);
  return g;
}

void Man::CalcFootYz(float& y, float& z, const ManPart& thigh, const Node& foot, Vector3 hipsY, Vector3 hipsZ) {
  assert(thigh.Body());
  // Measured from the thigh's anchor, the hip joint. The two axes must have unit length for y and
  // z to be distances.
  Vector3 d = foot.Position() - thigh.Body()->AnchorWorldPosition();
  y = Vector3::Dot(d, hipsY);
  z = Vector3::Dot(d, hipsZ);
}

void Man::UpdateLeg(float y, float z, float lSumMax, float l0, float l1, ManPart& lowerLeg, ManPart& thigh,
                    ManPart& hips, const Node& hipsTransform, float forceFactor, float deltaTime, Vector3 /*hipsY*/,
                    Vector3 /*hipsZ*/, Velbo::PidController1& shinPid, Velbo::PidController1& thighPid,
                    float hipsAngleGoal, float effortDistance, float emergencyHipsAngle, bool kneeAsAncle) {
  // A foot beyond the leg's reach is treated as lying at the limit, which keeps the triangle for
  // the knee valid. The hip search still gets the full y and z.
  float reach = std::fmin(std::sqrt(y * y + z * z), lSumMax);
  // A straight leg has an interior angle of π and so a knee angle of 0; with both lengths 1 and a
  // reach of 1, the interior angle is π/3 and the knee angle -2π/3.
  float kneeAngle = MathUtility::CalcInteriorAngle(l0, l1, reach) - MathUtility::Pi;
  // Flipped before the hip search, which needs the bend the knee will really take to bring the
  // foot to its goal.
  if (kneeAsAncle) kneeAngle = -kneeAngle;
  float currentKnee = CalcCurrentAngle(*lowerLeg.GetNode(), *thigh.GetNode());
  float hipTarget = CalcHipsAngle(hipsAngleGoal, kneeAngle, l0, l1, y, z);
  float currentHip = CalcCurrentAngle(*thigh.GetNode(), *hips.GetNode());
  if (std::fabs(currentHip) > emergencyHipsAngle)
    Log::Error("Emergency Reset hipAngle=" + std::to_string(currentHip * 57.29578f));
  UpdateJoint(thigh.GetNode()->Right(), hips.Body(), thigh.Body(), currentHip, hipTarget, effortDistance, thighPid,
              deltaTime, forceFactor);
  UpdateJoint(hipsTransform.Right(), thigh.Body(), lowerLeg.Body(), currentKnee, kneeAngle, effortDistance, shinPid,
              deltaTime, forceFactor);
}
