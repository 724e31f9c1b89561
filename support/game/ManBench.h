#pragma once
// A test bench for one walking man: flat (or tilted) ground with a Ground marker, a light and a
// camera that follows him, stepped at a fixed 0.02 s with scripted pointer input. Headless runs
// return a report of how far and how well he walked. Each bench has its own physics scene, so
// benches may run side by side on several threads.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Serialization.h"
#include "engine/Vector2.h"
#include "game/men/IManLevel.h"
#include "game/men/ManDefault.h"

class Camera;
class PhysicsScene;
class Template;

class ManBench : public IManLevel {
 public:
  static constexpr float kStep = 0.02f;

  struct Options {
    // Tilt of the ground in degrees; positive means he walks uphill.
    float slopeDegrees = 0;
    // 0 starts from the plain mid-stride pose; any other value perturbs it deterministically.
    int seed = 0;
    std::string manName = "Default";
    // Replaces the template's controller settings (the tuner's trial values).
    std::optional<ManDefault::Settings> settings;
    // Replaces the settings of whichever controller the man has, as their JSON fields (absent
    // fields keep the template's values).
    std::optional<Json> settingsJson;
    // Replaces the template itself (already loaded; the tuner shares one between threads).
    std::shared_ptr<const Template> manTemplate;
    // Bullet steps per fixed step (0 keeps the physics scene's default).
    int subSteps = 0;
  };

  // Pointer input over time: each key sets the pointer state from its time on.
  struct Key {
    float time = 0;
    bool down = false;
    Vector2 drag;
  };
  struct Script {
    std::vector<Key> keys;
    // The state at time t (before the first key: released, no drag).
    Key At(float t) const;
    // {"keys": [{"t": 0, "down": true, "drag": [0, 0]}, ...]}; absent fields keep the previous key's value.
    static Script FromJson(const Json& j);
    static Script Held() { return {{{0, true, {}}}}; }
  };

  struct Report {
    int frames = 0;
    float distanceForward = 0;
    float distanceRight = 0;
    bool fell = false;
    float minHipsHeightRatio = 1;
    int energyResets = 0;
    float maxBodySpeed = 0;
    float footSlip = 0;
    float thrustWeightRatio = 0;
    // Share of the held time with both feet clearly off the ground (a walk has none, a hop much).
    float flightShare = 0;
    // Foot touchdowns per second of held time: a person walks at about two.
    float stepsPerSecond = 0;
    float forceFactor = 0;
    float kineticEnergy = 0;
    // Seconds from the last release until the kinetic energy stayed below 0.05 J (-1: never).
    float restTime = -1;
    bool alive = true;
    Json ToJson() const;
  };

  explicit ManBench(const Options& options);
  ~ManBench() override;
  ManBench(const ManBench&) = delete;
  ManBench& operator=(const ManBench&) = delete;

  // One fixed step: controller, physics, measurements.
  void Step(bool pointerDown, Vector2 drag);
  Report Run(const Script& script, int frames);
  // The figures so far.
  Report CurrentReport() const;
  // Moves the camera to look at the man (call once per rendered frame).
  void UpdateCamera();

  Node* Root() const { return root.get(); }
  // The man as the default walker (null when he walks with another controller).
  ManDefault* GetMan() const { return dynamic_cast<ManDefault*>(man); }
  ManTenParts* GetWalker() const { return man; }
  Camera* GetCamera() const { return camera; }
  float Time() const { return frames * kStep; }
  Quaternion GroundPose() const { return groundPose; }
  static float KineticEnergy(const ManTenParts& man);

  // --- IManLevel: a quiet level ---
  void PlaySe(Man*, const std::string&, float, float, Vector3, bool, Vibration) override {}
  bool IsMine(const Man*) const override { return true; }
  int SoundVersion() const override { return 0; }
  Quaternion RoadPose() const override { return groundPose; }

 private:
  float HeightAboveGround(Vector3 p) const;
  // The ground's visible surface (the collider box has no renderer).
  static void AddGroundSurface(Node* ground);
  void PerturbStartPose(int seed);
  // Calls f for each of the man's ten parts that he still has.
  template <class F>
  static void ForEachPart(const ManTenParts& man, F&& f);

  std::unique_ptr<Node> root;
  PhysicsScene* scene = nullptr;
  ManTenParts* man = nullptr;
  Camera* camera = nullptr;
  Quaternion groundPose;
  Vector3 groundNormal{0, 1, 0};
  Vector3 startHips;
  float standingHeight = 1;
  float totalMass = 0;
  int frames = 0;
  // Accumulators of the report.
  float minHeightRatio = 1;
  bool fell = false;
  float maxSpeed = 0;
  double slipSum = 0;
  int slipSamples = 0;
  double thrustSum = 0;
  int thrustSamples = 0;
  int heldSteps = 0;
  int flightSteps = 0;
  int touchdowns = 0;
  // Per foot: lifted clear of the ground since its last touchdown.
  bool footLifted[2] = {false, false};
  float releasedAt = -1;
  float restSince = -1;
  bool wasDown = false;
};
