/*
 * Builds a small node tree by hand, with fog, a sun, a camera and a few primitive shapes, and
 * hands its ownership to the caller. Two local helpers do the repeated work: one fills in a
 * material, the other hangs a mesh and material on a new child node. FindCamera then gets the
 * camera back out of such a tree.
 */
#include "TestScene.h"

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"

namespace {
std::shared_ptr<Material> MakeMaterial(const char* name, Color base, float metallic = 0.0f,
                                       Color emission = Color::black(), float smoothness = 0.5f) {
  auto m = std::make_shared<Material>("Lit", name);
  m->SetColor("_BaseColor", base);
  m->SetColor("_EmissionColor", emission);
  m->SetFloat("_Metallic", metallic);
  m->SetFloat("_Smoothness", smoothness);
  return m;
}

Node* AddShape(Node* parent, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
               Vector3 position, Quaternion rotation = Quaternion::identity()) {
  Node* n = parent->AddChild(name);
  n->localPosition = position;
  n->localRotation = rotation;
  auto* r = n->AddComponent<MeshRenderer>();
  r->SetMesh(std::move(mesh));
  // Meshes and materials are held by shared pointers, so several shapes can use one: the pillars
  // share a single box and a single material.
  r->SetSharedMaterial(std::move(material));
  return n;
}
}  // namespace

std::unique_ptr<Node> BuildTestScene() {
  auto root = std::make_unique<Node>("TestScene");
  // Used for both the fog and the camera's background; if the two differed, distant shapes would
  // fade to a colour that stands out against the sky.
  const Color sky(0.62f, 0.74f, 0.86f, 1.0f);

  auto* settings = root->AddComponent<RenderSettings>();
  settings->fog = true;
  settings->fogMode = RenderSettings::FogMode::ExponentialSquared;
  settings->fogDensity = 0.035f;
  settings->fogColor = sky;
  settings->ambientLight = Color(0.32f, 0.34f, 0.38f, 1.0f);

  Node* sun = root->AddChild("Sun");
  sun->localRotation = Quaternion::Euler(50.0f, -35.0f, 0.0f);
  auto* light = sun->AddComponent<Light>();
  light->color = Color(1.0f, 0.96f, 0.88f, 1.0f);
  light->intensity = 1.1f;
  light->shadows = true;

  Node* camNode = root->AddChild("Camera");
  camNode->localPosition = Vector3(0.0f, 3.2f, -8.5f);
  camNode->localRotation = Quaternion::Euler(14.0f, 0.0f, 0.0f);
  auto* camera = camNode->AddComponent<Camera>();
  camera->fieldOfView = 55.0f;
  camera->nearClipPlane = 0.1f;
  camera->farClipPlane = 300.0f;
  camera->backgroundColor = sky;

  AddShape(root.get(), "Ground", PrimitiveMeshes::Plane(400.0f, 8), MakeMaterial("Ground", Color(0.55f, 0.62f, 0.45f)),
           Vector3::zero());
  auto box = PrimitiveMeshes::Box();
  auto sphere = PrimitiveMeshes::Sphere(0.5f, 32, 20);
  AddShape(root.get(), "RedBox", box, MakeMaterial("Red", Color(0.85f, 0.18f, 0.15f)), Vector3(2.2f, 0.5f, 0.0f),
           Quaternion::Euler(0.0f, 25.0f, 0.0f));
  AddShape(root.get(), "BlueSphere", sphere, MakeMaterial("Blue", Color(0.2f, 0.35f, 0.9f)), Vector3(-2.2f, 0.5f, 0.0f));
  Node* metal = AddShape(root.get(), "MetalSphere", sphere,
                         MakeMaterial("Metal", Color(0.9f, 0.85f, 0.7f), 1.0f, Color::black(), 0.85f),
                         Vector3(0.0f, 0.75f, 1.5f));
  // Scaling a sphere of radius 0.5 by 1.5 gives radius 0.75, the height of its centre, so it just
  // touches the ground. The scaled boxes follow the same rule, with y at half their vertical
  // scale.
  metal->localScale = Vector3(1.5f, 1.5f, 1.5f);
  Node* lamp = AddShape(root.get(), "GlowBox", box,
                        MakeMaterial("Glow", Color(0.2f, 0.2f, 0.2f), 0.0f, Color(1.0f, 0.55f, 0.1f)),
                        Vector3(0.9f, 0.3f, -1.8f));
  lamp->localScale = Vector3(0.6f, 0.6f, 0.6f);
  Node* tower = AddShape(root.get(), "TallBox", box, MakeMaterial("White", Color(0.9f, 0.9f, 0.9f)),
                         Vector3(-1.0f, 1.0f, 3.5f));
  tower->localScale = Vector3(0.8f, 2.0f, 0.8f);

  // Pillars at growing distance: the far ones should melt into the fog colour.
  auto pillarMaterial = MakeMaterial("Pillar", Color(0.35f, 0.3f, 0.3f));
  // z runs from 8 to 68, which is 16.5 to 76.5 ahead of the camera's position. With squared
  // exponential fog, exp(-(0.035 * d)^2), roughly 0.7 of the nearest pillar's own colour remains
  // and less than 0.001 of the farthest's.
  for (int i = 0; i < 6; ++i) {
    float z = 8.0f + 12.0f * (float)i;
    Node* p = AddShape(root.get(), "Pillar", box, pillarMaterial, Vector3(4.5f, 1.5f, z));
    p->localScale = Vector3(1.0f, 3.0f, 1.0f);
  }
  return root;
}

// A null root gives null. The camera stays owned by the tree, so the pointer must not be used
// after the tree is gone.
Camera* FindCamera(Node* root) { return root ? root->GetComponentInChildren<Camera>() : nullptr; }
