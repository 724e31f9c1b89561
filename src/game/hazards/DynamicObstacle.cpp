#include "game/hazards/DynamicObstacle.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/physics/Collision.h"
#include "game/CutHelper.h"
#include "game/hazards/Blade.h"
#include "game/hazards/DynamicObstacleGenerator.h"
#include "mesh/ModelGenerator.h"

TW_REGISTER_COMPONENT(DynamicObstacle)

void DynamicObstacle::ManualStart(DynamicObstacleGenerator* generator_, Vector3 initialAngularVelocity) {
  generator = generator_;
  if (body) body->SetAngularVelocity(initialAngularVelocity);
  if (isStaticMesh) return;
  model = std::shared_ptr<Model>(
      ModelGenerator::GenerateOctahedoronBasedSphere(GetNode()->Name(), radius, division, {0, 1}, {0, 1}));
  CutHelper::EnsureMaterials(meshRenderer, materials);
  if (!cutFaceMaterial.empty())
    materialsCopy = CutHelper::CopyWithCutFace(*meshRenderer, std::make_shared<Material>(cutFaceMaterial.front()));
  ApplyMesh();
}

void DynamicObstacle::ApplyMesh() {
  if (!dynamicMesh) dynamicMesh = std::make_shared<Mesh>("DynamicMesh");
  model->FillMeshPNTT(*dynamicMesh);
  // The sphere model carries no tangents.
  dynamicMesh->RecalculateTangents();
  meshRenderer->SetMesh(dynamicMesh);
  if (!materialsCopy.empty() && dynamicMesh->SubMeshCount() == (int)materialsCopy.size())
    meshRenderer->SetSharedMaterials(materialsCopy);
  if (!collider) return;
  // A loose sphere or piece rolls on the course's coarse surface: nobody watches its contact
  // with the road as closely as a man's, and the fine mesh costs many triangle tests per contact.
  collider->usesCoarseSurface = true;
  collider->SetMesh(*dynamicMesh);
}

void DynamicObstacle::ManualUpdate(float /*deltaTime*/, const Node* cameraTransform) {
  if (culled || !cameraTransform || !body) return;
  Vector3 f = cameraTransform->Forward();
  if (Vector3::Dot(f, body->WorldCenterOfMass() - cameraTransform->Position()) < cullZ) culled = true;
}

void DynamicObstacle::OnCollisionEnter(const Collision& collision) {
  auto* blade = GetOwner<Blade>(collision.OtherNode());
  if (!blade) return;
  Vector3 n = Vector3::Cross(blade->EdgeVector(), collision.contact.normal).Normalized();
  // An edge that meets the surface along the contact normal gives no plane.
  if (n == Vector3::zero()) return;
  Cut(Plane::FromNormalAndPoint(n, collision.contact.point));
}

bool DynamicObstacle::Cut(const Plane& worldPlane) {
  if (isStaticMesh || !model || cutLevel >= maxCutLevel || cutCount >= maxCutCount) return false;
  ++cutCount;

  Vector3 n = worldPlane.normal;
  float d = worldPlane.distance;
  int cutFaceIndex = materialsCopy.empty() ? 0 : (int)materialsCopy.size() - 1;
  CutHelper::Pieces pieces =
      CutHelper::CutModel(*model, GetNode()->Name(), *meshRenderer->GetNode(), worldPlane, 0, cutFaceIndex, {0.5f, 0.5f});
  if (!pieces.BothSides()) return false;
  auto& [front, back] = pieces;

  Vector3 c = body->WorldCenterOfMass();
  bool keepFront = Vector3::Dot(n, c) + d > 0;
  std::shared_ptr<Model> kept = keepFront ? front : back;
  std::shared_ptr<Model> other = keepFront ? back : front;
  float k = (float)kept->FaceCount() / (float)(front->FaceCount() + back->FaceCount());
  float m = body->Mass();
  Vector3 velocity = body->Velocity();
  Vector3 angularVelocity = body->AngularVelocity();

  Node* parent = generator ? generator->GetNode() : GetNode()->Parent();
  Node* cloneNode = ::Clone(GetNode(), parent, true);
  auto* clone = cloneNode->GetComponent<DynamicObstacle>();
  clone->ManualStartForCut(*this, cutLevel + 1, other, (1 - k) * m);
  // A fresh clone starts at rest: the piece flies on as the whole sphere moved.
  clone->body->SetVelocity(velocity);
  clone->body->SetAngularVelocity(angularVelocity);
  if (generator) generator->Register(clone);

  model = kept;
  ApplyMesh();
  body->SetMass(k * m);
  // Pushed apart where the plane passes the sphere's centre, not at the plane's point nearest the
  // world origin, which may lie far away and would spin the pieces up through the lever.
  Vector3 push = (keepFront ? n : -n) * separatingForce;
  Vector3 at = c - n * (Vector3::Dot(n, c) + d);
  body->AddForceAtPosition(push, at, ForceMode::Impulse);
  clone->body->AddForceAtPosition(-push, at, ForceMode::Impulse);
  return true;
}

void DynamicObstacle::ManualStartForCut(const DynamicObstacle& source, int cutLevel_, std::shared_ptr<Model> model_,
                                        float mass) {
  generator = source.generator;
  cutLevel = cutLevel_;
  model = std::move(model_);
  materialsCopy = source.materialsCopy;
  if (materialsCopy.empty()) meshRenderer->SetSharedMaterials(source.meshRenderer->SharedMaterials());
  body->SetMass(mass);
  ApplyMesh();
}
