#include "support/game/ManBench.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture2D.h"
#include "game/Ground.h"
#include "game/ManPart.h"

ManBench::Key ManBench::Script::At(float t) const {
  Key state;
  for (const Key& k : keys)
    if (k.time <= t + 1e-6f) state = k;
  return state;
}

ManBench::Script ManBench::Script::FromJson(const Json& j) {
  Script s;
  Key prev;
  for (const Json& k : j.at("keys")) {
    Key key = prev;
    key.time = k.value("t", prev.time);
    key.down = k.value("down", prev.down);
    if (k.contains("drag")) key.drag = Vector2(k["drag"][0].get<float>(), k["drag"][1].get<float>());
    s.keys.push_back(key);
    prev = key;
  }
  return s;
}

Json ManBench::Report::ToJson() const {
  Json j;
  j["frames"] = frames;
  j["distance_forward"] = distanceForward;
  j["distance_right"] = distanceRight;
  j["fell"] = fell;
  j["min_hips_height_ratio"] = minHipsHeightRatio;
  j["energy_resets"] = energyResets;
  j["max_body_speed"] = maxBodySpeed;
  j["foot_slip"] = footSlip;
  j["thrust_weight_ratio"] = thrustWeightRatio;
  j["flight_share"] = flightShare;
  j["steps_per_second"] = stepsPerSecond;
  j["force_factor"] = forceFactor;
  j["kinetic_energy"] = kineticEnergy;
  j["rest_time"] = restTime;
  j["alive"] = alive;
  return j;
}

ManBench::ManBench(const Options& options) {
  root = std::make_unique<Node>("ManBench");
  scene = root->AddComponent<PhysicsScene>();
  if (options.subSteps > 0) scene->subSteps = options.subSteps;

  // The ground rises along +z by the slope; a thick box so nothing tunnels through it.
  groundPose = Quaternion::AngleAxis(-options.slopeDegrees, Vector3::right());
  groundNormal = groundPose * Vector3::up();
  Node* ground = root->AddChild("Ground");
  ground->localRotation = groundPose;
  ground->AddComponent<Ground>();
  Node* box = ground->AddChild("Box");
  box->localPosition = Vector3(0, -1, 0);
  auto* collider = box->AddComponent<BoxCollider>();
  collider->size = Vector3(200, 2, 400);
  AddGroundSurface(ground);

  Node* light = root->AddChild("Light");
  light->localRotation = Quaternion::Euler(50, -30, 0);
  light->AddComponent<Light>();
  Node* cameraNode = root->AddChild("Camera");
  camera = cameraNode->AddComponent<Camera>();
  // A hazy sky that the far ground fades into, so that the ground has a horizon.
  const Color sky(0.62f, 0.76f, 0.9f, 1);
  camera->backgroundColor = sky;
  auto* look = root->AddComponent<RenderSettings>();
  look->fog = true;
  look->fogMode = RenderSettings::FogMode::Linear;
  look->fogColor = sky;
  look->fogStartDistance = 15;
  look->fogEndDistance = 90;

  std::shared_ptr<const Template> tpl = options.manTemplate ? options.manTemplate : Man::Load(options.manName);
  if (!tpl) throw std::runtime_error("ManBench: no man template \"Men/" + options.manName + "\"");
  Node* manNode = Instantiate(*tpl, root.get());
  man = manNode->GetComponent<ManTenParts>();
  if (!man) throw std::runtime_error("ManBench: the man template has no walking controller");
  if (options.settings) {
    if (!GetMan()) throw std::runtime_error("ManBench: settings are given for a man without ManDefault");
    GetMan()->settings = *options.settings;
  }
  if (options.settingsJson) {
    // Read through the controller's own field list, so that each walker takes the settings of its
    // own type (the ground-score walkers hide the shared ones behind theirs).
    Json fields = {{"settings", *options.settingsJson}};
    FieldReader reader(fields);
    man->ReadFields(reader);
  }
  // Upright, a little above the ground so that his front foot does not start inside a slope.
  manNode->localPosition = Vector3(0, 0.01f + 0.3f * std::sin(std::fabs(options.slopeDegrees) * Mathf::Deg2Rad), 0);
  man->ManualStart(this, nullptr, std::nullopt);
  PerturbStartPose(options.seed);
  scene->Sync();

  ForEachPart(*man, [&](ManPart* p) { totalMass += p->Body()->Mass(); });
  startHips = man->CenterPosition();
  standingHeight = HeightAboveGround(startHips);
  UpdateCamera();
}

ManBench::~ManBench() = default;

void ManBench::AddGroundSurface(Node* ground) {
  // A checkerboard of 2-unit squares: on a plain colour nobody could see him move along.
  auto checker = std::make_shared<Texture2D>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      checker->SetPixel(x, y, ((x / 32) + (y / 32)) % 2 ? Color32(150, 160, 140, 255) : Color32(190, 198, 178, 255));
  checker->filterMode = Texture::FilterMode::Trilinear;
  checker->Apply();
  auto material = std::make_shared<Material>("Lit", "BenchGround");
  material->SetColor("_BaseColor", Color::white());
  material->SetFloat("_Metallic", 0);
  material->SetTexture("_BaseMap", checker);
  // The plane's texture repeats once per cell: 50 cells of 4 units over the box's 200-unit width.
  Node* surface = ground->AddChild("Surface");
  surface->localPosition = Vector3(0, 0, 50);
  auto* renderer = surface->AddComponent<MeshRenderer>();
  renderer->SetMesh(PrimitiveMeshes::Plane(200, 50));
  renderer->SetSharedMaterial(material);
  renderer->castShadows = false;
}

void ManBench::PerturbStartPose(int seed) {
  // Mid-stride: left foot ahead, right foot behind, knees a little bent, so that the two feet start
  // at different phases of the gait.
  std::mt19937 rng((uint32_t)seed * 2654435761u + 17u);
  std::uniform_real_distribution<float> jitter(-0.06f, 0.06f);
  auto j = [&]() { return seed == 0 ? 0.0f : jitter(rng); };
  man->thighL->Body()->SetJointPosition({-0.25f + j(), j() * 0.3f, 0});
  man->thighR->Body()->SetJointPosition({0.15f + j(), j() * 0.3f, 0});
  man->lowerLegL->Body()->SetJointPosition(ArticulationBody::ReducedSpace(0.15f + std::fabs(j())));
  man->lowerLegR->Body()->SetJointPosition(ArticulationBody::ReducedSpace(0.35f + std::fabs(j())));
}

float ManBench::HeightAboveGround(Vector3 p) const { return Vector3::Dot(p, groundNormal); }

template <class F>
void ManBench::ForEachPart(const ManTenParts& man, F&& f) {
  ManPart* parts[] = {man.hips, man.head, man.thighL, man.thighR, man.lowerLegL,
                      man.lowerLegR, man.upperArmL, man.upperArmR, man.forearmL, man.forearmR};
  for (ManPart* p : parts)
    if (p) f(p);
}

float ManBench::KineticEnergy(const ManTenParts& man) {
  float e = 0;
  ForEachPart(man, [&](ManPart* p) { e += p->Body()->KineticEnergy(); });
  return e;
}

void ManBench::Step(bool pointerDown, Vector2 drag) {
  if (!man->hips) throw std::logic_error("ManBench: the man has lost his hips");
  Vector3 hips = man->CenterPosition();
  Vector3 roadCenter = hips - groundNormal * HeightAboveGround(hips);
  man->ManualFixedUpdate(kStep, pointerDown, drag.x, drag.y, groundPose, roadCenter, -1e9f);
  Vector3 thrust = man->LastThrust();
  scene->Step(kStep);
  ++frames;

  if (pointerDown) {
    thrustSum += thrust.Magnitude() / (totalMass * 9.81f);
    ++thrustSamples;
  }
  float ratio = HeightAboveGround(man->CenterPosition()) / standingHeight;
  minHeightRatio = std::fmin(minHeightRatio, ratio);
  if (ratio < 0.5f) fell = true;
  ForEachPart(*man, [&](ManPart* p) { maxSpeed = std::fmax(maxSpeed, p->Body()->Velocity().Magnitude()); });
  // Slip is how fast the lower leg's surface moves along the ground where it touches: a rolling
  // shin does not slip although its sole point moves, and a foot skimming past within the contact
  // margin is not standing on the ground.
  auto slip = [&](bool landed, bool pressed, ManPart* shin, Vector3 point) {
    if (!landed || !pressed || !shin) return;
    Vector3 v = shin->Body()->GetPointVelocity(point);
    slipSum += (v - groundNormal * Vector3::Dot(v, groundNormal)).Magnitude();
    ++slipSamples;
  };
  slip(man->LandedL(), man->PressedL(), man->lowerLegL, man->LandPointL());
  slip(man->LandedR(), man->PressedR(), man->lowerLegR, man->LandPointR());
  if (pointerDown && man->footL && man->footR) {
    ++heldSteps;
    // A sole more than this above the ground has left it; a walking person always has one foot down.
    constexpr float kClear = 0.05f;
    float heightL = HeightAboveGround(man->footL->Position()), heightR = HeightAboveGround(man->footR->Position());
    if (heightL > kClear && heightR > kClear) ++flightSteps;
    bool down[2] = {man->LandedL() && man->PressedL(), man->LandedR() && man->PressedR()};
    float height[2] = {heightL, heightR};
    for (int i = 0; i < 2; ++i) {
      if (height[i] > kClear) footLifted[i] = true;
      if (down[i] && footLifted[i]) {
        ++touchdowns;
        footLifted[i] = false;
      }
    }
  }

  if (wasDown && !pointerDown) {
    releasedAt = Time();
    restSince = -1;
  }
  wasDown = pointerDown;
  if (!pointerDown && releasedAt >= 0) {
    if (KineticEnergy(*man) < 0.05f) {
      if (restSince < 0) restSince = Time();
    } else {
      restSince = -1;
    }
  }
}

ManBench::Report ManBench::CurrentReport() const {
  Report r;
  r.frames = frames;
  Vector3 d = man->CenterPosition() - startHips;
  r.distanceForward = Vector3::Dot(d, groundPose * Vector3::forward());
  r.distanceRight = Vector3::Dot(d, groundPose * Vector3::right());
  r.fell = fell;
  r.minHipsHeightRatio = minHeightRatio;
  r.energyResets = man->EnergyResets();
  r.maxBodySpeed = maxSpeed;
  r.footSlip = slipSamples ? (float)(slipSum / slipSamples) : 0;
  r.thrustWeightRatio = thrustSamples ? (float)(thrustSum / thrustSamples) : 0;
  r.flightShare = heldSteps ? (float)flightSteps / (float)heldSteps : 0;
  r.stepsPerSecond = heldSteps ? (float)touchdowns / (heldSteps * kStep) : 0;
  r.forceFactor = man->ForceFactor();
  r.kineticEnergy = KineticEnergy(*man);
  r.restTime = restSince >= 0 && releasedAt >= 0 ? restSince - releasedAt : -1;
  r.alive = man->Alive();
  return r;
}

ManBench::Report ManBench::Run(const Script& script, int frameCount) {
  for (int i = 0; i < frameCount; ++i) {
    Key k = script.At(Time());
    Step(k.down, k.drag);
  }
  return CurrentReport();
}

void ManBench::UpdateCamera() {
  Vector3 target = man->CenterPosition();
  Node* node = camera->GetNode();
  Vector3 eye = target + Vector3(3.5f, 1.2f, -2.5f);
  node->localPosition = eye;
  node->localRotation = Quaternion::LookRotation(target - eye, Vector3::up());
}
