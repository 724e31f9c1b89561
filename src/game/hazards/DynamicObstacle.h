#pragma once
// A loose physics sphere on the course: a blade that touches it cuts it along a plane into two
// capped bodies, and it counts as culled once it has fallen behind the camera.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Mesh.h"
#include "engine/Serialization.h"
#include "engine/physics/ConvexMeshCollider.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "mesh/Model.h"
#include "mesh/Plane.h"

class DynamicObstacleGenerator;

class DynamicObstacle : public Component, public ICollisionReceiver {
  TW_FIELDS(DynamicObstacle)

 public:
  bool isStaticMesh = false;
  float radius = 0;
  int division = 0;
  int maxCutCount = 2;
  int maxCutLevel = 2;
  float separatingForce = 1;
  float cullZ = -16;
  ConvexMeshCollider* collider = nullptr;
  // Holds and draws the mesh; its node's space is the model's local space.
  MeshRenderer* meshRenderer = nullptr;
  // Materials the renderer gets at start when it has none.
  std::vector<Material> materials;
  // At most one entry: the material of cut faces.
  std::vector<Material> cutFaceMaterial;
  RigidBody* body = nullptr;

  template <class V>
  void Fields(V& v) {
    v("isStaticMesh", isStaticMesh);
    v("radius", radius);
    v("division", division);
    v("maxCutCount", maxCutCount);
    v("maxCutLevel", maxCutLevel);
    v("separatingForce", separatingForce);
    v("cullZ", cullZ);
    v("collider", collider);
    v("meshRenderer", meshRenderer);
    v("materials", materials);
    v("cutFaceMaterial", cutFaceMaterial);
    v("body", body);
  }

  bool Culled() const { return culled; }
  DynamicObstacleGenerator* Generator() const { return generator; }
  const std::shared_ptr<Model>& GetModel() const { return model; }
  int CutLevel() const { return cutLevel; }
  int CutCount() const { return cutCount; }

  void ManualStart(DynamicObstacleGenerator* generator, Vector3 initialAngularVelocity);
  void ManualFixedUpdate(float /*deltaTime*/) {}
  void ManualUpdate(float deltaTime, const Node* cameraTransform);
  // Cuts the obstacle by a world plane into itself and a clone. True when two bodies came out.
  bool Cut(const Plane& worldPlane);

  void OnCollisionEnter(const Collision& collision) override;

 private:
  void ApplyMesh();
  void ManualStartForCut(const DynamicObstacle& source, int cutLevel, std::shared_ptr<Model> model, float mass);

  DynamicObstacleGenerator* generator = nullptr;
  std::shared_ptr<Model> model;
  std::shared_ptr<Mesh> dynamicMesh;
  std::vector<std::shared_ptr<Material>> materialsCopy;
  int cutLevel = 0;
  int cutCount = 0;
  bool culled = false;
};
