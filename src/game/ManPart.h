#pragma once
// One cuttable body part of a man: owns its half-edge model and keeps the drawn mesh and the convex
// collider in step with it, accumulates impact damage, cuts itself into two bodies along a plane,
// and reports ground, goal and blade contacts to its man.
#include <memory>
#include <random>
#include <vector>

#include "engine/Component.h"
#include "engine/Mesh.h"
#include "engine/Serialization.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/ConvexMeshCollider.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Material.h"
#include "mesh/Model.h"
#include "mesh/Plane.h"

class Man;
class Blade;

class ManPart : public Component, public ICollisionReceiver {
  TW_FIELDS(ManPart)

 public:
  // --- settings ---
  Collider* footCollider = nullptr;
  float onPlaneTorrelance = 0;
  bool useMesh = false;
  int horizontalDivision = 3;
  int roundingDivision = 1;
  float roundingHeightRatio = 0.2f;
  float cutDamageThreshold = 1;
  float velocitySmoothing = 1;
  float separatingForce = 1;
  Vector2 uRange{0, 1};
  Vector2 vRange{0.05f, 0.95f};
  Vector2 cutFaceUv{0.5f, 1};
  bool smoothMesh = false;
  ArticulationBody* body = nullptr;
  ConvexMeshCollider* collider = nullptr;
  // Holds and draws the mesh; its node's space is the model's local space.
  MeshRenderer* meshRenderer = nullptr;
  // Materials the renderer gets at start when it has none (a template cannot share materials
  // between renderers, so each part names its own).
  std::vector<Material> materials;
  // At most one entry: the material of cut faces; none means cut faces share sub-mesh 0.
  std::vector<Material> cutFaceMaterial;
  int maxCutCount = 3;
  int maxCutLevel = 3;

  template <class V>
  void Fields(V& v) {
    v("footCollider", footCollider);
    v("onPlaneTorrelance", onPlaneTorrelance);
    v("useMesh", useMesh);
    v("horizontalDivision", horizontalDivision);
    v("roundingDivision", roundingDivision);
    v("roundingHeightRatio", roundingHeightRatio);
    v("cutDamageThreshold", cutDamageThreshold);
    v("velocitySmoothing", velocitySmoothing);
    v("separatingForce", separatingForce);
    v("uRange", uRange);
    v("vRange", vRange);
    v("cutFaceUv", cutFaceUv);
    v("smoothMesh", smoothMesh);
    v("body", body);
    v("collider", collider);
    v("meshRenderer", meshRenderer);
    v("materials", materials);
    v("cutFaceMaterial", cutFaceMaterial);
    v("maxCutCount", maxCutCount);
    v("maxCutLevel", maxCutLevel);
  }

  // --- run-time state ---
  float InitialSurfaceArea() const { return initialSurfaceArea; }
  float CurrentSurfaceArea() const { return currentSurfaceArea; }
  Vector3 SmoothedVelocity() const { return smoothedVelocity; }
  Man* Owner() const { return owner; }
  const std::shared_ptr<Model>& GetModel() const { return model; }
  ArticulationBody* Body() const { return body; }
  int CutLevel() const { return cutLevel; }
  int CutCount() const { return cutCount; }
  float DamageSum() const { return damage; }

  static void ManualStartRecursive(Node* root, Man* owner);
  static float SumSurfaceAreaRecursive(const Node* node);

  void ManualStart(Man* owner);
  void ManualFixedUpdate(float deltaTime);
  void ManualUpdate(float /*deltaTime*/) {}
  // Adds |dv|² to the damage; at the threshold the damage restarts from 0 and the part is cut by a
  // random plane through the impact direction. True when that cut succeeded.
  bool Damage(Vector3 dv, Vector3 contactPoint, Vector3 contactNormal);
  // Cuts the part by a world plane: the part keeps the piece on its joint's side, a clone carries
  // the other piece and the child parts on that side. True when two bodies came out of it.
  bool Cut(const Plane& worldPlane, bool noSeparatingForce);
  void ReplaceCutFaceMaterial(const std::vector<std::shared_ptr<Material>>& replacements);
  // Gives the renderer the part's own materials when it has none. The wrapper calls it before the
  // man starts, so that colouring and material swaps find the materials the part will draw with.
  void EnsureMaterials();
  // True when this part's node is a proper ancestor of `node`.
  bool IsAncestorOf(const Node* node) const;
  void OnHitBladeTrigger(Blade* blade);

  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionStay(const Collision& collision) override;
  void OnDestroy() override;

  // The material of cut faces, as the renderer uses it (null when there is none).
  Material* CutFaceMaterial() const { return cutFaceMaterialShared.get(); }

 private:
  void ApplyMesh();
  void ManualStartForCutRoot(ManPart* cutRoot, std::shared_ptr<Model> cutRootModel, Man* owner, float cutRootMass,
                             int cutLevel);
  static void ManualStartRecursiveForCut(Node* src, Node* dst, int cutLevel, Man* owner);
  static void RemoveCutBodies(ManPart* part, const Plane& worldPlane, bool removeBack);
  static void RemoveCutBodiesSub(Node* node, const Plane& worldPlane, bool removeBack);
  static void CopyRenderState(const Node* src, Node* dst);
  // Gives the bodies of a fresh clone the motion of the bodies they were cloned from.
  static void CopyMotion(Node* src, Node* dst);
  float MeshDeterminant() const;
  bool IsFootContact(const Collision& collision) const;

  float initialSurfaceArea = 0;
  float currentSurfaceArea = 0;
  Vector3 smoothedVelocity;
  Man* owner = nullptr;
  std::shared_ptr<Model> model;
  std::shared_ptr<Mesh> dynamicMesh;
  Vector3 lastVelocity;
  float damage = 0;
  std::vector<std::shared_ptr<Material>> materialsCopy;
  std::shared_ptr<Material> cutFaceMaterialShared;
  int cutLevel = 0;
  int cutCount = 0;
  std::mt19937 random{0x5eed};
};
