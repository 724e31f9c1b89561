/*
 * Runs one body part of a man: it builds the part's mesh, turns physics contacts into calls on the
 * owning man, and cuts the part in two. ManualStart has to come first, because it sets the model
 * and owner that the fixed update and cuts assert on; contact callbacks that arrive before it are
 * ignored. Damage adds up until it triggers Cut, which keeps one half here and gives the other to
 * a clone of the node subtree. The clone is started by ManualStartForCutRoot rather than
 * ManualStart, so it inherits the cut model and state instead of building a new one.
 */
#include "game/ManPart.h"

#include <cassert>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConvexMeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/CutHelper.h"
#include "game/Goal.h"
#include "game/hazards/Blade.h"
#include "game/Ground.h"
#include "game/men/Man.h"
#include "mesh/ModelGenerator.h"

TW_REGISTER_COMPONENT(ManPart)

namespace {
// This is ten full turns per second. Clones get the limit set again when they are started for a
// cut.
constexpr float kMaxAngularVelocity = 62.831856f;  // 20π rad/s
}

void ManPart::ManualStartRecursive(Node* root, Man* owner) {
  if (auto* part = root->GetComponent<ManPart>()) part->ManualStart(owner);
  for (int i = 0; i < root->ChildCount(); ++i) ManualStartRecursive(root->Child(i), owner);
}

// Nodes without a part add nothing but are still descended through, so parts below plain grouping
// nodes are counted.
float ManPart::SumSurfaceAreaRecursive(const Node* node) {
  auto* part = node->GetComponent<ManPart>();
  float sum = part ? part->CurrentSurfaceArea() : 0;
  for (int i = 0; i < node->ChildCount(); ++i) sum += SumSurfaceAreaRecursive(node->Child(i));
  return sum;
}

float ManPart::MeshDeterminant() const { return meshRenderer->GetNode()->LocalToWorldMatrix().Determinant(); }

void ManPart::ManualStart(Man* owner_) {
  assert(owner_ && body && meshRenderer && "a man part needs its owner, body and renderer");
  body->maxAngularVelocity = kMaxAngularVelocity;
  const std::string& name = GetNode()->Name();
  if (useMesh && meshRenderer->GetMesh()) {
    model = std::make_shared<Model>(name, *meshRenderer->GetMesh());
  } else {
    // Without a usable mesh the part becomes a generated capsule along the local up axis.
    model = std::shared_ptr<Model>(ModelGenerator::GenerateCapsule(name, Vector3::up(), 0.5f, 1, roundingHeightRatio,
                                                                   horizontalDivision, roundingDivision, uRange,
                                                                   vRange));
    if (!smoothMesh) model->SharpenEdges();
  }
  EnsureMaterials();
  // The vector serves as an optional value: empty means no cut-face material, and only the first
  // entry is read. The shared copy made here is handed on to clones, so the halves use the same
  // material object.
  if (!cutFaceMaterial.empty()) {
    cutFaceMaterialShared = std::make_shared<Material>(cutFaceMaterial.front());
    materialsCopy = CutHelper::CopyWithCutFace(*meshRenderer, cutFaceMaterialShared);
  }
  owner = owner_;
  ApplyMesh();
  // The initial area stays as the reference for the uncut part, while the current one is
  // recomputed after a cut.
  initialSurfaceArea = currentSurfaceArea = model->CalcSurfaceArea() * MeshDeterminant();
}

void ManPart::EnsureMaterials() { CutHelper::EnsureMaterials(meshRenderer, materials); }

// Pushes the current model into both the renderer and the collider, so it must run after each
// change of model or the two would keep the old shape.
void ManPart::ApplyMesh() {
  assert(model && meshRenderer);
  if (!dynamicMesh) dynamicMesh = std::make_shared<Mesh>("DynamicMesh");
  model->FillMeshPNTT(*dynamicMesh);
  meshRenderer->SetMesh(dynamicMesh);
  // The copied materials are set only when there is exactly one per submesh; otherwise the
  // renderer keeps those it has.
  if (!materialsCopy.empty() && dynamicMesh->SubMeshCount() == (int)materialsCopy.size())
    meshRenderer->SetSharedMaterials(materialsCopy);
  if (collider) collider->SetMesh(*dynamicMesh);
}

void ManPart::ManualFixedUpdate(float deltaTime) {
  assert(owner && "ManualStart must run before ManualFixedUpdate");
  // The clamp stops a long step from overshooting: a product of 0.2 closes a fifth of the gap to
  // the real velocity, and anything above 1 just lands on it.
  float t = Mathf::Clamp01(velocitySmoothing * deltaTime);
  Vector3 v = body->Velocity();
  smoothedVelocity += (v - smoothedVelocity) * t;
  // Guard against a body the solver has flung away.
  if (v.Magnitude() > 100) body->SetVelocity(Vector3::zero());
  if (body->AngularVelocity().Magnitude() > 100) body->SetAngularVelocity(Vector3::zero());
  // Read back after the guard, so a velocity that was just zeroed is what the next collision is
  // compared with.
  lastVelocity = body->Velocity();
}

// Sums squared velocity changes, so hard hits weigh far more than soft ones: changes of 3 and 4
// add 9 + 16 = 25. Returns true only if the threshold was reached and the cut succeeded.
bool ManPart::Damage(Vector3 dv, Vector3 contactPoint, Vector3 contactNormal) {
  damage += dv.SqrMagnitude();
  if (damage < cutDamageThreshold) return false;
  damage = 0;
  Vector3 r;
  std::normal_distribution<float> gauss;
  // Normalised Gaussian samples give a direction with no preferred axis; a zero vector has no
  // direction and is drawn again.
  do {
    r = Vector3(gauss(random), gauss(random), gauss(random)).Normalized();
  } while (r == Vector3::zero());
  // The cross product makes the plane's normal perpendicular to the contact normal, so the cut
  // runs into the part along the hit and not across it.
  Vector3 normal = Vector3::Cross(contactNormal, r).Normalized();
  // The plane passes a quarter of the way from the contact to the centre of mass. The distance is
  // the negated dot product so that this point evaluates to zero on the plane.
  Vector3 q = contactPoint + (body->WorldCenterOfMass() - contactPoint) * 0.25f;
  return Cut(Plane(normal, -Vector3::Dot(normal, q)), false);
}

bool ManPart::Cut(const Plane& worldPlane, bool noSeparatingForce) {
  // The clone is made under the owner, and the cut is of the model ManualStart made.
  assert(owner && model && "ManualStart must run before a cut");
  if (cutLevel >= maxCutLevel || cutCount >= maxCutCount) return false;
  ++cutCount;

  Vector3 n = worldPlane.normal;
  float d = worldPlane.distance;
  // The cut face uses the last slot of the copied materials, or slot 0 when there is no copy.
  int cutFaceIndex = materialsCopy.empty() ? 0 : (int)materialsCopy.size() - 1;
  auto [front, back] = CutHelper::CutModel(*model, GetNode()->Name(), *meshRenderer->GetNode(), worldPlane,
                                           onPlaneTorrelance, cutFaceIndex, cutFaceUv);

  // The half holding this point stays with the original. For a jointed part that is the joint
  // anchor, so the kept half remains attached to its parent; a root has no such joint and uses its
  // centre of mass.
  Vector3 reference = body->IsRoot() ? body->WorldCenterOfMass() : body->AnchorWorldPosition();
  // An empty side means the plane missed the part, so nothing is cloned or changed in its shape.
  if (front->FaceCount() == 0 || back->FaceCount() == 0) return false;

  float g = Vector3::Dot(n, reference) + d;
  bool keepFront = g > 0;
  std::shared_ptr<Model> kept = keepFront ? front : back;
  std::shared_ptr<Model> other = keepFront ? back : front;
  // Mass is split by face count, not volume: with 30 kept faces out of 40, k is 0.75, and a mass
  // of 4 becomes 3 here and 1 on the clone.
  float k = (float)kept->FaceCount() / (float)(front->FaceCount() + back->FaceCount());
  float m = body->Mass();

  Node* cloneNode = ::Clone(GetNode(), owner->GetNode(), true);
  // Must precede the clone's start, which fills the child colliders from the meshes copied here.
  CopyRenderState(GetNode(), cloneNode);
  ManPart* clonePart = cloneNode->GetComponent<ManPart>();
  clonePart->ManualStartForCutRoot(this, other, owner, (1 - k) * m, cutLevel + 1);
  // The clone is a fresh articulation that would start at rest: a limb cut off mid-swing must fly
  // on as it moved. Copied while the part still has all its children.
  CopyMotion(GetNode(), cloneNode);

  // Both subtrees are still complete here. Opposite flags make each attached limb survive on one
  // side only.
  RemoveCutBodies(this, worldPlane, keepFront);
  RemoveCutBodies(clonePart, worldPlane, !keepFront);

  model = kept;
  currentSurfaceArea = model->CalcSurfaceArea() * MeshDeterminant();
  ApplyMesh();
  body->SetMass(k * m);

  if (!noSeparatingForce) {
    // The pieces are pushed apart where the plane passes the part, not at the plane's point nearest
    // the world origin: that point may lie metres away, and the lever would spin a small piece up
    // to hundreds of radians per second in one impulse.
    Vector3 push = (keepFront ? n : -n) * separatingForce;
    // This is the reference point projected onto the plane. Equal and opposite impulses at one
    // point separate the halves without adding net momentum.
    Vector3 at = reference - n * (Vector3::Dot(n, reference) + d);
    body->AddForceAtPosition(push, at, ForceMode::Impulse);
    clonePart->body->AddForceAtPosition(-push, at, ForceMode::Impulse);
  }
  return true;
}

void ManPart::CopyMotion(Node* src, Node* dst) {
  auto* from = src->GetComponent<ArticulationBody>();
  auto* to = dst->GetComponent<ArticulationBody>();
  if (from && to) {
    if (to->IsRoot()) {
      // Both bodies have their centre of mass at the same node-space point, so the root moves on
      // exactly as the source body did there.
      to->SetVelocity(from->Velocity());
      to->SetAngularVelocity(from->AngularVelocity());
    } else {
      // Below the root the joints are the source's, so the same joint velocities give every body
      // its world motion back.
      to->SetJointVelocity(from->JointVelocity());
    }
  }
  // Children are paired by index, which relies on the clone having the same child order as its
  // source.
  for (int i = 0; i < src->ChildCount() && i < dst->ChildCount(); ++i) CopyMotion(src->Child(i), dst->Child(i));
}

// The renderer's mesh and materials are not serialised fields, so a clone gets them from its source.
void ManPart::CopyRenderState(const Node* src, Node* dst) {
  auto* from = src->GetComponent<MeshRenderer>();
  auto* to = dst->GetComponent<MeshRenderer>();
  if (from && to) {
    to->SetSharedMaterials(from->SharedMaterials());
    if (from->SharedMesh())
      to->SetMesh(from->SharedMesh());
    else
      to->SetMesh(from->GetMesh());
  }
  for (int i = 0; i < src->ChildCount() && i < dst->ChildCount(); ++i) CopyRenderState(src->Child(i), dst->Child(i));
}

void ManPart::ManualStartForCutRoot(ManPart* cutRoot, std::shared_ptr<Model> cutRootModel, Man* owner_,
                                    float cutRootMass, int cutLevel_) {
  owner = owner_;
  model = std::move(cutRootModel);
  cutLevel = cutLevel_;
  materialsCopy = cutRoot->materialsCopy;
  cutFaceMaterialShared = cutRoot->cutFaceMaterialShared;
  ApplyMesh();
  currentSurfaceArea = model->CalcSurfaceArea() * MeshDeterminant();
  initialSurfaceArea = cutRoot->initialSurfaceArea;
  body->maxAngularVelocity = kMaxAngularVelocity;
  body->SetMass(cutRootMass);
  const Node* src = cutRoot->GetNode();
  Node* dst = GetNode();
  for (int i = 0; i < src->ChildCount() && i < dst->ChildCount(); ++i)
    ManualStartRecursiveForCut(src->Child(i), dst->Child(i), cutLevel, owner);
}

// Limbs below the cut are not cut themselves, so they share the source's model and areas and take
// only the new cut level.
void ManPart::ManualStartRecursiveForCut(Node* src, Node* dst, int cutLevel, Man* owner) {
  auto* from = src->GetComponent<ManPart>();
  auto* to = dst->GetComponent<ManPart>();
  if (from && to) {
    to->body->maxAngularVelocity = kMaxAngularVelocity;
    to->owner = owner;
    to->model = from->model;
    to->cutLevel = cutLevel;
    to->currentSurfaceArea = from->currentSurfaceArea;
    to->initialSurfaceArea = from->initialSurfaceArea;
    if (to->collider && to->meshRenderer && to->meshRenderer->GetMesh())
      to->collider->SetMesh(*to->meshRenderer->GetMesh());
  }
  for (int i = 0; i < src->ChildCount() && i < dst->ChildCount(); ++i)
    ManualStartRecursiveForCut(src->Child(i), dst->Child(i), cutLevel, owner);
}

// Starts at the children, so the part being cut is never removed itself.
void ManPart::RemoveCutBodies(ManPart* part, const Plane& worldPlane, bool removeBack) {
  Node* node = part->GetNode();
  for (int i = 0; i < node->ChildCount(); ++i) RemoveCutBodiesSub(node->Child(i), worldPlane, removeBack);
}

void ManPart::RemoveCutBodiesSub(Node* node, const Plane& worldPlane, bool removeBack) {
  if (auto* b = node->GetComponent<ArticulationBody>()) {
    bool front = worldPlane.GetDistanceToPoint(node->TransformPoint(b->anchorPosition)) > 0;
    // With removeBack set, a body whose anchor is 0.2 in front stays and one at -0.2 goes; an
    // anchor exactly on the plane counts as back. The search stops at the first body, so
    // everything below it shares its fate.
    if (removeBack != front) Node::Destroy(node);
    return;
  }
  for (int i = 0; i < node->ChildCount(); ++i) RemoveCutBodiesSub(node->Child(i), worldPlane, removeBack);
}

// Matches by material name and copies the value. ManualStart takes its own copy of this entry, so
// a later replacement does not reach that copy.
void ManPart::ReplaceCutFaceMaterial(const std::vector<std::shared_ptr<Material>>& replacements) {
  if (cutFaceMaterial.empty()) return;
  for (auto& m : replacements) {
    if (m && m->name == cutFaceMaterial.front().name) {
      cutFaceMaterial.front() = *m;
      return;
    }
  }
}

// The walk begins at the parent, so the part's own node does not count as its descendant.
bool ManPart::IsAncestorOf(const Node* node) const {
  if (!node) return false;
  for (const Node* n = node->Parent(); n; n = n->Parent())
    if (n == GetNode()) return true;
  return false;
}

void ManPart::OnDestroy() {
  if (owner) owner->ForgetPart(this);
}

void ManPart::OnHitBladeTrigger(Blade* blade) {
  if (owner) owner->OnHitBladeTrigger(this, blade);
}

// The foot may be reported as either collider of the contact, so both are compared.
bool ManPart::IsFootContact(const Collision& collision) const {
  return footCollider && (collision.contact.thisCollider == footCollider || collision.contact.otherCollider == footCollider);
}

void ManPart::OnCollisionEnter(const Collision& collision) {
  if (!owner) return;
  Node* other = collision.OtherNode();
  const ContactPoint& contact = collision.contact;
  if (auto* ground = GetOwner<Ground>(other)) {
    // The jolt is the change since the last fixed update: falling at -8 and now at 0 gives 8
    // upwards. Soft ground reports no jolt, though the owner is still told of the hit and landing.
    Vector3 dv = ground->Soft() ? Vector3::zero() : body->Velocity() - lastVelocity;
    owner->OnHitGround(this, dv, contact.point, contact.normal);
    owner->OnLand(body, collision, true, IsFootContact(collision));
  }
  if (GetOwner<Goal>(other)) owner->OnGoal(this);
  if (auto* blade = GetOwner<Blade>(other)) {
    // A blade carried by the same man is ignored, so he cannot hit himself with it.
    if (GetOwner<Man>(blade->GetNode()) != owner) owner->OnHitBlade(this, blade, contact.point, contact.normal);
  }
}

void ManPart::OnCollisionStay(const Collision& collision) {
  if (!owner) return;
  // The false flag marks continued contact, where the enter callback passes true.
  if (GetOwner<Ground>(collision.OtherNode())) owner->OnLand(body, collision, false, IsFootContact(collision));
}
