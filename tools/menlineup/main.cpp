// Renders the shop's men standing side by side and writes a PNG, to compare their looks at a glance;
// works without a display through SDL's offscreen driver. The men are started as the game starts
// them (parts, materials, colour) and drawn in their template pose, with no physics step.
// Usage: menlineup OUT.png [--turn DEG] [--above DEG] [--men A,B,...] [--color R,G,B]
//        [--rival Enemies/Enemy11] [--size WxH]
// --turn turns every man about the vertical (180 shows their backs, 90 their left sides), --above
// raises the camera by that angle, --color gives them the shop's colour, --rival the rival's skin.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Mathf.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/Enemy.h"
#include "game/men/Man.h"
#include "game/overlay/DummyLevel.h"

namespace {
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

int Usage() {
  std::fputs("usage: menlineup OUT.png [--turn DEG] [--above DEG] [--men A,B,...] [--color R,G,B] "
             "[--rival PREFAB] [--size WxH]\n",
             stderr);
  return 2;
}

// The rival's materials, read from his template's Enemy component.
Man::Materials RivalMaterials(const std::string& prefab, Node* scratch) {
  Man::Materials materials;
  auto tpl = Resources::LoadTemplate(prefab);
  Enemy* enemy = tpl ? Instantiate(*tpl, scratch)->GetComponent<Enemy>() : nullptr;
  if (!enemy) return materials;
  for (const Material& m : enemy->materials) materials.push_back(std::make_shared<Material>(m));
  return materials;
}
}  // namespace

int main(int argc, char** argv) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  std::string out;
  float turn = 0, above = 8;
  std::vector<std::string> men = {"Default", "Runner", "Ninja", "Knight", "Robot", "Samurai", "Giant", "Golden"};
  std::optional<Vector3> color;
  std::string rival;
  int width = 1600, height = 700;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--turn" && more) turn = std::strtof(argv[++i], nullptr);
    else if (a == "--above" && more) above = std::strtof(argv[++i], nullptr);
    else if (a == "--men" && more) men = Split(argv[++i], ',');
    else if (a == "--rival" && more) rival = argv[++i];
    else if (a == "--color" && more) {
      auto c = Split(argv[++i], ',');
      if (c.size() != 3) return Usage();
      color = Vector3(std::strtof(c[0].c_str(), nullptr), std::strtof(c[1].c_str(), nullptr),
                      std::strtof(c[2].c_str(), nullptr));
    } else if (a == "--size" && more) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return Usage();
    } else if (a[0] != '-' && out.empty()) out = a;
    else return Usage();
  }
  if (out.empty() || men.empty()) return Usage();

  Node root("Lineup");
  auto* physics = root.AddComponent<PhysicsScene>();
  Node* light = root.AddChild("Light");
  // From over the camera's left shoulder, so that the faces the camera sees are lit.
  light->localRotation = Quaternion::Euler(45, 155, 0);
  light->AddComponent<Light>();
  Node* ground = root.AddChild("Ground");
  auto* groundRenderer = ground->AddComponent<MeshRenderer>();
  groundRenderer->SetMesh(PrimitiveMeshes::Plane(40));
  auto groundMaterial = std::make_shared<Material>("Lit", "LineupGround");
  groundMaterial->SetColor("_BaseColor", Color(0.72f, 0.76f, 0.68f, 1));
  groundRenderer->SetSharedMaterial(groundMaterial);

  DummyLevel level;
  Node* scratch = root.AddChild("Scratch");
  Man::Materials rivalMaterials = rival.empty() ? Man::Materials() : RivalMaterials(rival, scratch);
  if (!rival.empty() && rivalMaterials.empty()) {
    std::fprintf(stderr, "menlineup: no rival template %s\n", rival.c_str());
    return 1;
  }
  const float spacing = 0.85f;
  for (size_t i = 0; i < men.size(); ++i) {
    auto tpl = Man::Load(men[i]);
    if (!tpl) {
      std::fprintf(stderr, "menlineup: no man Men/%s\n", men[i].c_str());
      return 1;
    }
    Node* node = Instantiate(*tpl, &root);
    // The camera looks along -z, so the first man stands at +x, on the picture's left.
    node->localPosition = Vector3(((float)(men.size() - 1) / 2 - (float)i) * spacing, 0, 0);
    node->localRotation = Quaternion::Euler(0, turn, 0);
    Man* man = node->GetComponent<Man>();
    if (!man) {
      std::fprintf(stderr, "menlineup: Men/%s has no man\n", men[i].c_str());
      return 1;
    }
    man->ManualStart(&level, rival.empty() ? nullptr : &rivalMaterials, color);
  }
  physics->Sync();

  // The camera in front of the row (+z), far enough back for the whole row and the tallest man.
  float rowWidth = (float)men.size() * spacing;
  Window::Options options;
  options.vsync = false;
  options.hidden = true;
  auto window = Window::Create(width, height, "menlineup", options);
  if (!window) return 2;
  auto renderer = Renderer::Create(*window);
  if (!renderer) return 3;
  Node* cameraNode = root.AddChild("Camera");
  auto* camera = cameraNode->AddComponent<Camera>();
  camera->fieldOfView = 30;
  camera->backgroundColor = Color(0.62f, 0.76f, 0.9f, 1);
  float aspect = (float)window->Width() / (float)window->Height();
  float halfFov = camera->fieldOfView * 0.5f * Mathf::Deg2Rad;
  float distance = std::fmax(rowWidth * 0.55f / (std::tan(halfFov) * aspect), 1.25f / std::tan(halfFov));
  Vector3 target(0, 0.95f, 0);
  Vector3 eye = target + Vector3(0, std::sin(above * Mathf::Deg2Rad), std::cos(above * Mathf::Deg2Rad)) * distance;
  cameraNode->localPosition = eye;
  cameraNode->localRotation = Quaternion::LookRotation(target - eye, Vector3::up());

  renderer->Render(&root, camera, window->Width(), window->Height());
  bool ok = renderer->SavePng(out, window->Width(), window->Height());
  std::printf("menlineup: %s %dx%d, %zu men\n", out.c_str(), window->Width(), window->Height(), men.size());
  return ok ? 0 : 1;
}
