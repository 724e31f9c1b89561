// Gait tuner: runs headless walking trials of a man (the default one, or --man FILE with any of the
// walking controllers) in parallel (one process and physics
// scene per trial) on flat ground and on an up-slope, over several perturbed starts, and searches the
// controller settings by a random hill climb. Prints the figures of every parameter set; with
// --write the best settings go back into the man's template.
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "game/men/ManDefaultCtrl2.h"
#include "game/men/ManDefaultCtrl5.h"
#include "game/men/ManPivotWalker.h"
#include "support/game/ManBench.h"

namespace {

struct Config {
  int threads = (int)std::max(1u, std::thread::hardware_concurrency());
  int seeds = 8;
  float seconds = 20;
  float slope = 10;
  int search = 0;
  float sigma = 0.15f;
  uint32_t searchSeed = 1;
  bool write = false;
  int trace = 0;
  // Seconds between the lines of a trace.
  float traceEvery = 0.5f;
  bool parts = false;
  bool scenarios = false;
  // --evaluate with --scenarios: the settings' scored evaluation with every steering trial (getting
  // up, the rival ahead), printed once, instead of the scenario printout.
  bool evaluate = false;
  float release = -1;
  // --press T: the trace's finger touches only at T (he hangs limp until then).
  float press = 0;
  Vector2 drag;
  // Starts are seeds seedBase + 1 .. seedBase + seeds (a fresh base checks a winner on unseen starts).
  int seedBase = 0;
  // Sideways drag of the steering trials (a third of the screen's shorter side).
  float sideDrag = 1.0f / 3;
  // The wide sideways drag of the steering trials (half the screen): he must drift hard and stay up.
  float wideDrag = 0.5f;
  float upDrag = 0.5f;
  // A full drag up or down (the screen's shorter side): he must walk clearly faster or slower.
  float fullDrag = 1;
  int subSteps = 0;
  // --gait-weight K: how hard the score charges a bounding gait (airborne time, step rate, crouch).
  float gaitWeight = 1;
  // --crouch-limit R: hips lower than this share of their standing height score as a crouch
  // (--slope-crouch-limit R on the slope, where he steps up).
  float crouchLimit = 0.75f;
  float slopeCrouchLimit = 0.75f;
  // --flat-target D: the flat distance in 20 s that counts in full (half again for the worst start);
  // a faster man needs a higher one, or the score no longer cares what he loses on the flat.
  float flatTarget = 20;
  // --slope-target D: the same on the slope (a strong climber needs a higher one).
  float slopeTarget = 12;
  // --set NAME=VALUE: settings changed before anything runs (dotted names such as hipsPid.kp).
  std::vector<std::pair<std::string, float>> overrides;
  // --params A,B,...: search only these settings (all of the controller's when empty).
  std::string only;
  // --man FILE: a man template to try instead of the game's (a body variant written by
  // make_default_man.py --out FILE); its settings are the starting point.
  std::string manFile;
  // --tilt-multiplier X: every trial's man leans as a rival does that is ahead of the player (X < 1).
  float tiltMultiplier = 1;
  // The steering trials add a rival's walk ahead of the player (the pivot-gait walkers lean less there).
  bool rivalTrials = false;
  // The man is the jump walker (ManDefaultCtrl5): he stays tense when let go, and jumps.
  bool jumper = false;
};

struct Figures {
  float meanDistance = 0, minDistance = 1e9f;
  int falls = 0, resets = 0, deaths = 0;
  float maxSpeed = 0, slip = 0, thrust = 0;
  float flight = 0, steps = 0;
  // Mean over the starts of the lowest hips height (share of standing): how deep he crouches.
  float lowHips = 0;
  // The lowest of them: the deepest any start sank.
  float lowestHips = 1;
};

struct Evaluation {
  Figures flat, slope;
  // With --scenarios in a search: upward drag on flat ground (as long as the flat trials) and a
  // sideways drag each way (10 s), with the mean drift towards the dragged side.
  bool steering = false;
  // The jump walker stays tense with the pointer up (he crouches): letting go does not lay him down.
  bool limpOnRelease = true;
  Figures up, left, right, wideLeft, wideRight;
  // Touched only after he has hung limp for a moment (as in a level before the first touch), let
  // go for a moment mid-walk and touched again, and touched when he has long collapsed onto the
  // ground: each time he must gather himself, get up and walk on.
  Figures lateTouch, retouch, getUp;
  // With rivalTrials: walking as a rival well ahead of the player (tilt multiplier 0.5).
  bool rival = false;
  Figures ahead;
  float driftLeft = 0, driftRight = 0, driftWideLeft = 0, driftWideRight = 0;
  // A full drag up and down for as long as the flat trials.
  Figures upFull, downFull;
  // Dodging: walking, then dragged half the screen to one side; the mean and the smallest sideways
  // move towards that side in the first kDodgeSeconds.
  Figures dodgeLeft, dodgeRight;
  float dodge = 0, dodgeMin = 1e9f;
  // Mean kinetic energy 3 s after the force factor has run out, having let go after 2 s of walking
  // (over four times as many starts as the other trials).
  float releaseEnergy = 0;
  // How many starts are still near the rest limit (0.05 J) then: every start must come to rest.
  int releaseRestless = 0;
  float score = 0;
};

// One tunable value of the settings, by its dotted name in the settings' JSON fields.
struct Param {
  const char* name;
  float lo, hi;
  // Stepped by a share of the range instead of a factor: a ratio whose useful values lie close
  // together (the loop's bottom at 0.96 or 0.99 of the leg) needs fine steps.
  bool additive = false;
};

// The controller's settings as their JSON fields, so that one search serves every controller.
using Settings = Json;

Json& At(Settings& s, const std::string& name) {
  Json* at = &s;
  size_t start = 0;
  for (size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1)
    at = &(*at)[name.substr(start, dot - start)];
  if (!at->contains(name.substr(start))) throw std::runtime_error("no setting " + name);
  return (*at)[name.substr(start)];
}

// The gains both gaits share.
std::vector<Param> DriveParams() {
  return {
      {"hipsPid.kp", 200, 6000},         {"hipsPid.kd", 5, 300},     {"thighPid.kp", 500, 15000},
      {"thighPid.kd", 5, 400},           {"shinPid.kp", 200, 8000},  {"shinPid.kd", 2, 200},
      {"baseTiltXAngle", 0, 25},         {"forearmPid.kp", 1, 100},  {"headPid.kp", 0.5f, 50},
      // How he goes limp decides how he lands: fading out slower lets him sink, faster drops him.
      {"relaxSpeed", 0.4f, 3},
  };
}

// The pivot-gait walkers scale their leg gains down by the lean share every step, so their gains
// sit well above the default walker's; their gait is searched over its own settings.
std::vector<Param> PivotParams(const std::string& type) {
  std::vector<Param> params = {
      {"hipsPid.kp", 500, 10000},  {"hipsPid.kd", 5, 300},        {"thighPid.kp", 1000, 40000},
      {"thighPid.kd", 10, 800},    {"shinPid.kp", 500, 30000},    {"shinPid.kd", 5, 500},
      {"baseTiltXAngle", 0, 25},   {"tiltXAngleMax", 8, 45},      {"relaxSpeed", 0.4f, 3},
      {"effectiveLegLengthRatio", 0.8f, 1.0f, true},              {"liftRatio", 0.4f, 0.95f, true},
      {"kick", 0.1f, 20},
      // A name the controller lacks is left out by the caller.
      {"maxLegLengthRatio", 0.9f, 1.0f, true}, {"minLegLengthRatio", 0.3f, 0.8f, true},
      {"landFactorDecay", 1, 40},
  };
  std::vector<Param> gait;
  if (type == "ManDefaultCtrl11")
    gait = {{"liftZOffset", -0.2f, 0.5f, true}, {"footGoalUpdateSpeed", 2, 60}, {"pivotSwitchThreshold", 0, 1},
            {"maxDyInStride", 0.01f, 0.5f}};
  else
    gait = {{"liftZ", -0.2f, 0.6f, true},          {"suspension", 0, 4},
            {"suspensionVelocityDecay", 0, 3},     {"suspensionVelocityFactor", -20, 0, true},
            {"timeRaiseFactor", 0, 0.5f},          {"pivotScoreVelocityFactor", 0, 2},
            {"switchScoreThreshold", 0, 0.1f},     {"landAngleBlend", 0, 1, true},
            {"landFactorThreshold", 0.5f, 0.999f, true}};
  params.insert(params.end(), gait.begin(), gait.end());
  return params;
}

std::vector<Param> Params(bool groundScore, bool hasThrust) {
  std::vector<Param> params = DriveParams();
  if (hasThrust) {
    params.push_back({"assistThrustPid.kp", 0, 600});
    params.push_back({"assistThrustTargetSpeed", 0.5f, 4});
  }
  std::vector<Param> gait;
  if (groundScore)
    gait = {
        {"effectiveLegLengthRatio", 0.8f, 1.0f, true}, {"hoverFootHeightRatio", 0.5f, 0.95f, true},
        {"baseSpeed", 0.2f, 40},                       {"landZOffset", -0.3f, 0.2f, true},
        {"airZOffsetRatio", 0, 4},                     {"landFactorDecay", 1, 40},
        {"groundScoreNormalFactor", 0, 2},             {"groundScoreVelocityFactor", 0, 1},
        {"groundScoreUpdateSpeed", 2, 60},             {"maxLegLengthRatio", 0.9f, 1.0f, true},
    };
  else
    gait = {
        {"baseCycleSpeed", 0.8f, 4},     {"cycleDelay", 0.12f, 0.4f},
        {"effectiveLegLengthRatio", 0.85f, 1.0f, true},
        {"strideRadiusRatioMin", 0.05f, 0.3f}, {"driveFactor", 0, 100},
        {"landFactorDecay", 0.5f, 25},   {"cycleSpeedUpdate", 0.05f, 5},
        {"strideRadiusRatioMax", 0.1f, 0.6f}, {"tiltCycleSpeedFactor", 0, 4},
    };
  params.insert(params.end(), gait.begin(), gait.end());
  return params;
}

// The drag gains only matter, and are only searched, when the steering trials are scored.
std::vector<Param> SteeringParams(bool pivot) {
  if (pivot) return {{"inputSensitivityY", 2, 60}, {"inputSensitivityX", 10, 90}};
  // speedTiltFactor: how much a drag up quickens the ground-score walkers' stride (the others lack it).
  return {{"tiltX", 2, 60}, {"tiltZ", 10, 90}, {"speedTiltFactor", 0, 6}};
}

Figures Summarise(const std::vector<ManBench::Report>& reports) {
  Figures f;
  for (const auto& r : reports) {
    f.meanDistance += r.distanceForward / reports.size();
    f.minDistance = std::fmin(f.minDistance, r.distanceForward);
    f.falls += r.fell;
    f.resets += r.energyResets;
    f.deaths += !r.alive;
    f.maxSpeed = std::fmax(f.maxSpeed, r.maxBodySpeed);
    f.slip += r.footSlip / reports.size();
    f.thrust += r.thrustWeightRatio / reports.size();
    f.flight += r.flightShare / reports.size();
    f.steps += r.stepsPerSecond / reports.size();
    f.lowHips += r.minHipsHeightRatio / reports.size();
    f.lowestHips = std::fmin(f.lowestHips, r.minHipsHeightRatio);
  }
  return f;
}

// Distance counts, but only a walk that stays upright on gripping feet with a small assist is worth
// it, and it must be a walk: one foot always down, about two steps a second, not a hop or a shuffle.
// The slip and thrust limits are scored with a margin, so that a winner keeps them on unseen starts,
// and steeply near the limits: a gait that needs more push or slides more than that is not his own.
// A dodge: after this long walking straight, the finger drags half the screen sideways, and he has
// this long to get out of the way.
constexpr float kDodgeAt = 3;
constexpr float kDodgeSeconds = 1.5f;
// Sideways move in the dodge's time that counts in full: clear of a blade in the middle of the road.
constexpr float kDodgeTarget = 1.2f;

// Hips lower than the crouch limit (a share of their standing height) are a crouch, not a walk.
float Score(const Evaluation& e, const Config& cfg) {
  float seconds = cfg.seconds, norm = 20 / seconds, gaitWeight = cfg.gaitWeight, crouchLimit = cfg.crouchLimit;
  auto gait = [&](const Figures& f, float crouchLimit) {
    return -120.0f * std::fmax(0.0f, f.slip - 0.42f) - 600.0f * std::fmax(0.0f, f.slip - 0.46f) -
           gaitWeight * (60.0f * std::fmax(0.0f, f.flight - 0.05f) + 4.0f * std::fmax(0.0f, f.steps - 3.0f) +
                         80.0f * std::fmax(0.0f, crouchLimit - f.lowHips));
  };
  auto part = [&](const Figures& f, float target, float crouchLimit) {
    return std::fmin(f.meanDistance * norm, 2 * target) * 0.5f + std::fmin(f.minDistance * norm, 1.5f * target) -
           15.0f * f.falls - 10.0f * f.resets - 150.0f * std::fmax(0.0f, f.thrust - 0.12f) -
           600.0f * std::fmax(0.0f, f.thrust - 0.13f) -
           2.0f * std::fmax(0.0f, f.maxSpeed - 20) + gait(f, crouchLimit);
  };
  float score = part(e.flat, cfg.flatTarget, crouchLimit) + 0.8f * part(e.slope, cfg.slopeTarget, cfg.slopeCrouchLimit);
  if (e.steering) {
    // Dragging up walks faster than not dragging; a sideways drag drifts him clearly to that side
    // (8 units in 10 s counts in full) and never throws him over, not even a drag of half the screen.
    // A drag must not fold him into a squat either: crouched on both feet he can stand there,
    // pushed by the assist, without ever falling or walking on.
    auto steady = [&](const Figures& f) {
      return -15.0f * f.falls - 10.0f * f.resets - 2.0f * std::fmax(0.0f, f.maxSpeed - 20) -
             30.0f * std::fmax(0.0f, f.slip - 0.5f) - gaitWeight * 80.0f * std::fmax(0.0f, crouchLimit - f.lowHips);
    };
    score += steady(e.up) + 2 * Mathf::Clamp((e.up.meanDistance - e.flat.meanDistance) * norm, -5.0f, 3.0f);
    for (auto [f, drift] : {std::pair{e.left, e.driftLeft}, std::pair{e.right, e.driftRight},
                            std::pair{e.wideLeft, e.driftWideLeft}, std::pair{e.wideRight, e.driftWideRight}})
      score += steady(f) + Mathf::Clamp(drift, -8.0f, 8.0f) + 0.5f * std::fmin(f.minDistance, 10.0f);
    // Let go, he settles instead of sliding or rolling on, in every start: one restless start costs
    // as much as a fall in a third of them.
    if (e.limpOnRelease) score -= 20 * std::fmax(0.0f, e.releaseEnergy - 0.02f) + 4.0f * e.releaseRestless;
    // Touched late or again, he gathers himself and walks on (10 units in 10 s count in full): a man
    // that stays kneeling where the player touched fails the game itself, so this weighs like a fall.
    for (const Figures* f : {&e.lateTouch, &e.retouch}) score += steady(*f) + 3 * std::fmin(f->minDistance, 10.0f);
    // From lying on the ground his hips start below every limit: only the distance counts.
    score += -10.0f * e.getUp.resets + 3 * std::fmin(e.getUp.minDistance, 8.0f) +
             0.5f * std::fmin(e.getUp.meanDistance, 10.0f);
    // A full drag up walks a good quarter farther than a plain hold (30 % counts in full, less than
    // 27 % is charged steeply) and a full drag down clearly less far, neither throwing him over.
    float plain = std::fmax(e.flat.meanDistance, 1.0f);
    float faster = e.upFull.meanDistance / plain - 1, slower = 1 - e.downFull.meanDistance / plain;
    score += steady(e.upFull) + 40 * std::fmin(faster, 0.3f) - 200 * std::fmax(0.0f, 0.27f - faster);
    score += steady(e.downFull) + 20 * Mathf::Clamp(slower, -0.2f, 0.2f);
    // Dragged half the screen sideways, he is out of a blade's way within the dodge's time on every start.
    score += steady(e.dodgeLeft) + steady(e.dodgeRight) + 5 * Mathf::Clamp(e.dodge, 0.0f, kDodgeTarget) +
             5 * Mathf::Clamp(e.dodgeMin, 0.0f, kDodgeTarget);
    // A rival ahead of the player leans less and walks slower (at most 0.6 of his held pace counts in
    // full), so that the player catches up with him, but walks: he must not sink into a squat.
    if (e.rival)
      score += steady(e.ahead) + 2 * std::fmin(e.ahead.minDistance, 6.0f) -
               3 * std::fmax(0.0f, e.ahead.meanDistance - 0.6f * e.flat.meanDistance * 10 / seconds);
  }
  return score;
}

// One group of trials of an evaluation: the same ground, drag and length over all the starts.
struct TrialKind {
  float slope;
  Vector2 drag;
  float seconds;
  // When the finger is lifted (never, if negative).
  float releaseAt = -1;
  // Starts per start of the other kinds: going limp is a throw of the dice and needs more of them.
  int startsFactor = 1;
  // When it first touches, and when it touches again after the release (never, if negative).
  float pressAt = 0;
  float retouchAt = -1;
  // The first touch of start i comes (i % 5) / 4 of this later: he sags on for a moment longer in
  // some starts, and one moment of sagging can leave him stuck in a squat where the next does not.
  float pressSpread = 0;
  // When the drag begins (held without a drag until then); the sideways distance is counted from it.
  float dragAt = 0;
  float tiltMultiplier = 1;
};

// Below this kinetic energy a limp man counts as lying still.
constexpr float kRestEnergy = 0.05f;

// Held for 2 s, then let go: the force factor runs out in 1 s, and 3 s after that he should lie still.
constexpr float kReleaseAt = 2;
constexpr float kReleaseSeconds = kReleaseAt + 1 + 3;
// The late touch comes after about this long limp; the retouch lets go after 3 s of walking for a moment.
constexpr float kLateTouch = 0.5f;
constexpr float kRetouchRelease = 3;
constexpr float kRetouchPause = 0.5f;
// By then the untouched man lies on the ground.
constexpr float kGetUpAt = 2;

std::vector<TrialKind> TrialKinds(const Config& cfg, bool steering) {
  std::vector<TrialKind> kinds = {{0, {}, cfg.seconds}, {cfg.slope, {}, cfg.seconds}};
  if (steering) {
    kinds.push_back({0, {0, cfg.upDrag}, cfg.seconds});
    kinds.push_back({0, {-cfg.sideDrag, 0}, 10});
    kinds.push_back({0, {cfg.sideDrag, 0}, 10});
    kinds.push_back({0, {-cfg.wideDrag, 0}, 10});
    kinds.push_back({0, {cfg.wideDrag, 0}, 10});
    kinds.push_back({0, {}, kReleaseSeconds, kReleaseAt, 4});
    kinds.push_back({0, {}, 10, -1, 2, kLateTouch - 0.1f, -1, 0.2f});
    kinds.push_back({0, {}, 10, kRetouchRelease, 1, 0, kRetouchRelease + kRetouchPause});
    kinds.push_back({0, {}, kGetUpAt + 10, -1, 1, kGetUpAt});
    kinds.push_back({0, {0, cfg.fullDrag}, cfg.seconds});
    kinds.push_back({0, {0, -cfg.fullDrag}, cfg.seconds});
    for (float side : {-cfg.wideDrag, cfg.wideDrag}) {
      TrialKind dodge{0, {side, 0}, kDodgeAt + kDodgeSeconds};
      dodge.dragAt = kDodgeAt;
      kinds.push_back(dodge);
    }
    if (cfg.rivalTrials) kinds.push_back({0, {}, 10, -1, 1, 0, -1, 0, 0, 0.5f});
  }
  return kinds;
}

// The bench of one trial: the man with these settings from start `seed` on ground tilted by `slope`.
ManBench::Options TrialOptions(const Config& cfg, const std::shared_ptr<const Template>& tpl,
                               const Settings& s, int seed, float slope) {
  ManBench::Options o;
  o.manTemplate = tpl;
  o.settingsJson = s;
  o.seed = seed;
  o.slopeDegrees = slope;
  o.subSteps = cfg.subSteps;
  return o;
}

ManBench::Report RunTrial(const Config& cfg, const std::shared_ptr<const Template>& tpl, const Settings& s,
                          const TrialKind& kind, int seed) {
  ManBench bench(TrialOptions(cfg, tpl, s, cfg.seedBase + seed + 1, kind.slope));
  if (kind.tiltMultiplier * cfg.tiltMultiplier != 1) bench.GetWalker()->SetTiltMultiplier(kind.tiltMultiplier * cfg.tiltMultiplier);
  float press = kind.pressAt + kind.pressSpread * (float)(seed % 5) / 4;
  ManBench::Script script{{{press, true, kind.dragAt > 0 ? Vector2() : kind.drag}}};
  if (kind.releaseAt >= 0) script.keys.push_back({kind.releaseAt, false, {}});
  if (kind.retouchAt >= 0) script.keys.push_back({kind.retouchAt, true, kind.drag});
  if (kind.dragAt <= 0) return bench.Run(script, (int)std::lround(kind.seconds / ManBench::kStep));
  script.keys.push_back({kind.dragAt, true, kind.drag});
  float before = bench.Run(script, (int)std::lround(kind.dragAt / ManBench::kStep)).distanceRight;
  ManBench::Report r = bench.Run(script, (int)std::lround((kind.seconds - kind.dragAt) / ManBench::kStep));
  r.distanceRight -= before;
  return r;
}

// Trials run in worker processes (fork), each writing its plain result struct back through a pipe.
// Engine state outside the physics scene (the log, the node destroy queue) is process-wide, so a
// process per trial keeps the trials independent whatever they do.
template <class R>
std::vector<R> ForkAll(int n, int threads, const std::function<R(int)>& job, const R& onCrash) {
  std::vector<R> results(n);
  struct Child {
    pid_t pid;
    int fd;
    int index;
  };
  std::vector<Child> running;
  auto collect = [&](Child c) {
    R r;
    char* p = reinterpret_cast<char*>(&r);
    size_t got = 0;
    while (got < sizeof r) {
      ssize_t k = read(c.fd, p + got, sizeof r - got);
      if (k <= 0) break;
      got += (size_t)k;
    }
    close(c.fd);
    waitpid(c.pid, nullptr, 0);
    results[c.index] = got == sizeof r ? r : onCrash;
  };
  for (int i = 0; i < n; ++i) {
    if ((int)running.size() >= threads) {
      collect(running.front());
      running.erase(running.begin());
    }
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      R r = job(i);
      ssize_t w = write(fds[1], &r, sizeof r);
      _exit(w == (ssize_t)sizeof r ? 0 : 1);
    }
    close(fds[1]);
    running.push_back({pid, fds[0], i});
  }
  for (auto& c : running) collect(c);
  return results;
}

ManBench::Report CrashReport() {
  ManBench::Report r;  // a crashed trial counts as a fall on the spot
  r.fell = true;
  r.alive = false;
  return r;
}

Evaluation Evaluate(const Config& cfg, const std::shared_ptr<const Template>& tpl, const Settings& s,
                    bool steering) {
  std::vector<TrialKind> kinds = TrialKinds(cfg, steering);
  int n = cfg.seeds;
  // Trial i of kind k runs start i - first[k].
  std::vector<int> first = {0};
  for (const TrialKind& k : kinds) first.push_back(first.back() + n * k.startsFactor);
  std::vector<ManBench::Report> reports = ForkAll<ManBench::Report>(
      first.back(), cfg.threads,
      [&](int i) {
        size_t k = 0;
        while (i >= first[k + 1]) ++k;
        return RunTrial(cfg, tpl, s, kinds[k], i - first[k]);
      },
      CrashReport());
  auto group = [&](int k) {
    return std::vector<ManBench::Report>(reports.begin() + first[k], reports.begin() + first[k + 1]);
  };
  Evaluation e;
  e.flat = Summarise(group(0));
  e.slope = Summarise(group(1));
  e.steering = steering;
  e.limpOnRelease = !cfg.jumper;
  if (steering) {
    e.up = Summarise(group(2));
    e.left = Summarise(group(3));
    e.right = Summarise(group(4));
    for (const auto& r : group(3)) e.driftLeft -= r.distanceRight / n;
    for (const auto& r : group(4)) e.driftRight += r.distanceRight / n;
    e.wideLeft = Summarise(group(5));
    e.wideRight = Summarise(group(6));
    for (const auto& r : group(5)) e.driftWideLeft -= r.distanceRight / n;
    for (const auto& r : group(6)) e.driftWideRight += r.distanceRight / n;
    std::vector<ManBench::Report> released = group(7);
    for (const auto& r : released) {
      e.releaseEnergy += r.kineticEnergy / released.size();
      e.releaseRestless += r.kineticEnergy >= kRestEnergy * 0.8f;
    }
    e.lateTouch = Summarise(group(8));
    e.retouch = Summarise(group(9));
    e.getUp = Summarise(group(10));
    e.upFull = Summarise(group(11));
    e.downFull = Summarise(group(12));
    e.dodgeLeft = Summarise(group(13));
    e.dodgeRight = Summarise(group(14));
    for (int k : {13, 14})
      for (const auto& r : group(k)) {
        float toward = k == 13 ? -r.distanceRight : r.distanceRight;
        e.dodge += toward / (2 * n);
        e.dodgeMin = std::fmin(e.dodgeMin, toward);
      }
    e.rival = cfg.rivalTrials;
    if (e.rival) e.ahead = Summarise(group(15));
  }
  e.score = Score(e, cfg);
  return e;
}

// What going limp looks like: held for 2 s, then released.
struct Release {
  float zeroAfter = -1;       // seconds from the release until the force factor is 0
  float energyAt3 = 0;        // kinetic energy 3 s after that
  float maxSpeedLate = 0;     // fastest part between 1 s and 3 s after it
  float restTime = -1;        // from the release until he stayed below 0.05 J (-1: never)
  float lastJolt = -1;        // from the force factor's zero until the last step above 1 J
  char mover[16] = "";        // the part with the most kinetic energy 3 s after the zero
};

// The jump walker's jump: walked for 3 s, let go for a moment (he crouches) and pressed again with
// his feet on the ground. Heights are shares of his standing height on the flat bench.
struct Jump {
  float walkPeak = 0;   // highest hips in the second before the release
  float crouch = 9;     // lowest hips while let go
  float peak = 0;       // highest hips in the second after the press
  float flight = 0;     // longest time with both soles clear of the ground after the press
};

void Jumps(const Config& cfg, const std::shared_ptr<const Template>& tpl, const Settings& s) {
  constexpr float kRelease = 3, kPause = 0.5f, kClear = 0.05f;
  std::vector<Jump> jumps = ForkAll<Jump>(
      cfg.seeds, cfg.threads,
      [&](int i) {
        ManBench bench(TrialOptions(cfg, tpl, s, cfg.seedBase + i + 1, 0));
        ManTenParts* man = bench.GetWalker();
        float standing = man->CenterPosition().y, air = 0;
        Jump j;
        while (bench.Time() < kRelease + kPause + 1) {
          float t = bench.Time();
          bench.Step(t < kRelease || t >= kRelease + kPause, {});
          float h = man->CenterPosition().y / standing;
          if (t >= kRelease - 1 && t < kRelease) j.walkPeak = std::fmax(j.walkPeak, h);
          if (t >= kRelease && t < kRelease + kPause) j.crouch = std::fmin(j.crouch, h);
          if (t >= kRelease + kPause) {
            j.peak = std::fmax(j.peak, h);
            air = man->footL->Position().y > kClear && man->footR->Position().y > kClear ? air + ManBench::kStep : 0;
            j.flight = std::fmax(j.flight, air);
          }
        }
        return j;
      },
      Jump());
  std::printf("jump (hips / standing): walking peak, crouch, peak after the press, flight s by seed:");
  for (const Jump& j : jumps) std::printf(" %.2f/%.2f/%.2f/%.2f", j.walkPeak, j.crouch, j.peak, j.flight);
  std::printf("\n");
}

void Scenarios(const Config& cfg, const std::shared_ptr<const Template>& tpl, const Settings& s) {
  int n = cfg.seeds;
  std::vector<Release> rel = ForkAll<Release>(
      n, cfg.threads,
      [&](int i) {
        ManBench bench(TrialOptions(cfg, tpl, s, cfg.seedBase + i + 1, 0));
        Release r;
        float zero = -1;
        for (int f = 0; f < (int)std::lround(12 / ManBench::kStep); ++f) {
          bool down = bench.Time() < 2;
          bench.Step(down, {});
          float t = bench.Time();
          if (!down && zero < 0 && bench.GetWalker()->ForceFactor() == 0) zero = t;
          if (zero >= 0 && t > zero + 1 && t <= zero + 3 + 1e-4f)
            for (ManPart* p : bench.GetWalker()->GetNode()->GetComponentsInChildren<ManPart>())
              r.maxSpeedLate = std::fmax(r.maxSpeedLate, p->Body()->Velocity().Magnitude());
          if (zero >= 0 && ManBench::KineticEnergy(*bench.GetWalker()) > 1) r.lastJolt = t - zero;
          if (zero >= 0 && std::fabs(t - (zero + 3)) < 1e-3f) {
            r.energyAt3 = ManBench::KineticEnergy(*bench.GetWalker());
            float most = -1;
            for (ManPart* p : bench.GetWalker()->GetNode()->GetComponentsInChildren<ManPart>())
              if (p->Body()->KineticEnergy() > most) {
                most = p->Body()->KineticEnergy();
                std::snprintf(r.mover, sizeof r.mover, "%s", p->GetNode()->Name().c_str());
              }
          }
        }
        r.zeroAfter = zero - 2;
        r.restTime = bench.CurrentReport().restTime;
        return r;
      },
      Release());
  float meanE = 0, maxE = 0, maxV = 0, maxRest = 0;
  int never = 0;
  std::printf("release KE at 3 s by seed:");
  for (const Release& r : rel) std::printf(" %.3f", r.energyAt3);
  std::printf("\nrelease by seed, last step above 1 J after the zero and the most moving part at 3 s:");
  for (const Release& r : rel) std::printf(" %.2f s %s,", r.lastJolt, r.mover);
  std::printf("\n");
  for (const Release& r : rel) {
    meanE += r.energyAt3 / n;
    maxE = std::fmax(maxE, r.energyAt3);
    maxV = std::fmax(maxV, r.maxSpeedLate);
    if (r.restTime < 0) ++never; else maxRest = std::fmax(maxRest, r.restTime);
  }
  std::printf("release: force factor 0 after %.2f s; 3 s later KE mean %.3f max %.3f J; fastest part 1-3 s later %.2f; "
              "rest (<0.05 J) within %.2f s, never %d of %d\n",
              rel[0].zeroAfter, meanE, maxE, maxV, maxRest, never, n);

  auto dragRun = [&](Vector2 drag, float slope, float seconds = 10) {
    return ForkAll<ManBench::Report>(
        n, cfg.threads,
        [&](int i) {
          ManBench bench(TrialOptions(cfg, tpl, s, cfg.seedBase + i + 1, slope));
          return bench.Run({{{0, true, drag}}}, (int)std::lround(seconds / ManBench::kStep));
        },
        CrashReport());
  };
  auto line = [&](const char* label, const std::vector<ManBench::Report>& rs, float seconds = 10) {
    Figures f = Summarise(rs);
    float right = 0;
    for (auto& r : rs) right += r.distanceRight / rs.size();
    std::printf("%-22s %2.0f s: forward %6.2f (min %6.2f) right %6.2f falls %d resets %d vmax %5.1f slip %4.2f thrust "
                "%4.2f flight %4.2f steps/s %4.2f low hips %4.2f\n",
                label, seconds, f.meanDistance, f.minDistance, right, f.falls, f.resets, f.maxSpeed, f.slip, f.thrust,
                f.flight, f.steps, f.lowHips);
  };
  line("no drag", dragRun({0, 0}, 0));
  line("drag up 0.5", dragRun({0, 0.5f}, 0));
  line("drag up 1", dragRun({0, 1}, 0));
  line("drag right 1/3", dragRun({cfg.sideDrag, 0}, 0));
  line("drag left 1/3", dragRun({-cfg.sideDrag, 0}, 0));
  line("drag right 0.5", dragRun({cfg.wideDrag, 0}, 0));
  line("drag left 0.5", dragRun({-cfg.wideDrag, 0}, 0));
  line("drag right 1", dragRun({1, 0}, 0));
  std::vector<ManBench::Report> plain = dragRun({0, 0}, 0, cfg.seconds), up = dragRun({0, cfg.fullDrag}, 0, cfg.seconds),
                                down = dragRun({0, -cfg.fullDrag}, 0, cfg.seconds);
  line("no drag", plain, cfg.seconds);
  line("full drag up", up, cfg.seconds);
  line("full drag down", down, cfg.seconds);
  std::printf("full drag up walks %+.0f %%, down %+.0f %% as far as no drag\n",
              100 * (Summarise(up).meanDistance / Summarise(plain).meanDistance - 1),
              100 * (Summarise(down).meanDistance / Summarise(plain).meanDistance - 1));

  // The dodge: walking straight, then dragged half the screen to one side; how far he has moved
  // that way 1 and 2 s later.
  struct Dodge {
    float after[2] = {0, 0};
    bool fell = true;
  };
  for (float side : {-cfg.wideDrag, cfg.wideDrag}) {
    std::vector<Dodge> dodges = ForkAll<Dodge>(
        n, cfg.threads,
        [&](int i) {
          ManBench bench(TrialOptions(cfg, tpl, s, cfg.seedBase + i + 1, 0));
          ManBench::Script script{{{0, true, {}}, {kDodgeAt, true, {side, 0}}}};
          float from = bench.Run(script, (int)std::lround(kDodgeAt / ManBench::kStep)).distanceRight;
          Dodge d;
          for (float& a : d.after) a = (bench.Run(script, 50).distanceRight - from) * (side < 0 ? -1 : 1);
          d.fell = bench.CurrentReport().fell;
          return d;
        },
        Dodge());
    float mean[2] = {0, 0}, least[2] = {1e9f, 1e9f};
    int falls = 0;
    for (const Dodge& d : dodges) {
      for (int k = 0; k < 2; ++k) {
        mean[k] += d.after[k] / n;
        least[k] = std::fmin(least[k], d.after[k]);
      }
      falls += d.fell;
    }
    std::printf("dodge %-4s %.2f: sideways after 1 s %5.2f (min %5.2f), after 2 s %5.2f (min %5.2f), falls %d\n",
                side < 0 ? "left" : "right", std::fabs(side), mean[0], least[0], mean[1], least[1], falls);
  }
  if (cfg.jumper) Jumps(cfg, tpl, s);
}

void Print(const char* label, const Evaluation& e) {
  auto f = [](const Figures& x) {
    char b[256];
    std::snprintf(b, sizeof b,
                  "dist %6.2f (min %6.2f) falls %d resets %d dead %d vmax %5.1f slip %4.2f thrust %4.2f flight %4.2f "
                  "steps/s %4.2f low hips %4.2f (lowest %4.2f)",
                  x.meanDistance, x.minDistance, x.falls, x.resets, x.deaths, x.maxSpeed, x.slip, x.thrust, x.flight,
                  x.steps, x.lowHips, x.lowestHips);
    return std::string(b);
  };
  std::printf("%-10s score %7.2f | flat %s | slope %s\n", label, e.score, f(e.flat).c_str(), f(e.slope).c_str());
  if (e.steering)
    std::printf("           up: dist %6.2f falls %d slip %4.2f low hips %4.2f | left: drift %5.2f dist %5.2f falls %d | "
                "right: drift %5.2f dist %5.2f falls %d\n",
                e.up.meanDistance, e.up.falls, e.up.slip, e.up.lowHips, e.driftLeft, e.left.meanDistance, e.left.falls,
                e.driftRight, e.right.meanDistance, e.right.falls);
  if (e.steering)
    std::printf("           wide left: drift %5.2f dist %5.2f falls %d low hips %4.2f | wide right: drift %5.2f dist %5.2f "
                "falls %d low hips %4.2f\n",
                e.driftWideLeft, e.wideLeft.meanDistance, e.wideLeft.falls, e.wideLeft.lowHips, e.driftWideRight,
                e.wideRight.meanDistance, e.wideRight.falls, e.wideRight.lowHips);
  if (e.steering)
    std::printf("           release: KE %.3f J 3 s after the force ran out, %d starts not at rest | late touch: dist %5.2f "
                "(min %5.2f) falls %d low hips %4.2f | retouch: dist %5.2f (min %5.2f) falls %d low hips %4.2f\n",
                e.releaseEnergy, e.releaseRestless, e.lateTouch.meanDistance, e.lateTouch.minDistance,
                e.lateTouch.falls, e.lateTouch.lowHips, e.retouch.meanDistance, e.retouch.minDistance, e.retouch.falls,
                e.retouch.lowHips);
  if (e.steering)
    std::printf("           get up after %.0f s on the ground: dist %5.2f (min %5.2f) | full up: dist %5.2f (min %5.2f) "
                "falls %d | full down: dist %5.2f (min %5.2f) falls %d | dodge in %.1f s: %4.2f (min %4.2f) falls %d\n",
                kGetUpAt, e.getUp.meanDistance, e.getUp.minDistance, e.upFull.meanDistance, e.upFull.minDistance,
                e.upFull.falls, e.downFull.meanDistance, e.downFull.minDistance, e.downFull.falls, kDodgeSeconds,
                e.dodge, e.dodgeMin, e.dodgeLeft.falls + e.dodgeRight.falls);
  if (e.rival)
    std::printf("           ahead of the player (tilt multiplier 0.5): dist %5.2f (min %5.2f) falls %d low hips %4.2f\n",
                e.ahead.meanDistance, e.ahead.minDistance, e.ahead.falls, e.ahead.lowHips);
  std::fflush(stdout);
}

std::string ManPath(const Config& cfg) {
  return cfg.manFile.empty() ? std::string(TW_SOURCE_DIR) + "/assets/Men/Default.json" : cfg.manFile;
}

std::shared_ptr<const Template> LoadMan(const std::string& file) {
  if (file.empty()) return Man::Load("Default");
  std::ifstream in(file);
  if (!in) return nullptr;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::make_shared<const Template>(Template::Parse(text, file));
}

void WriteSettings(const Config& cfg, const std::string& controller, const Settings& s) {
  std::string path = ManPath(cfg);
  std::ifstream in(path);
  Json doc = Json::parse(in);
  in.close();
  for (auto& c : doc["components"])
    if (c["type"] == controller) c["settings"] = s;
  std::ofstream out(path);
  out << doc.dump(1) << "\n";
  std::printf("settings written to %s\n", path.c_str());
}

// What the tuner needs to know of the man's controller.
struct Controller {
  std::string type;
  bool groundScore = false;
  bool hasThrust = true;
  // ManDefaultCtrl11 and ManDefaultCtrl25: the pivot gait, legs stiffened by the lean.
  bool pivot = false;
  // ManDefaultCtrl5: the jump walker.
  bool jumper = false;
};

// The template's settings with the --set changes applied.
Settings BaseSettings(const Config& cfg, const std::shared_ptr<const Template>& tpl, Controller& controller) {
  ManBench::Options o;
  o.manTemplate = tpl;
  ManBench probe(o);
  ManTenParts* man = probe.GetWalker();
  controller.type = man->TypeName();
  controller.groundScore = dynamic_cast<ManDefaultCtrl2*>(man) != nullptr;
  controller.pivot = dynamic_cast<ManPivotWalker*>(man) != nullptr;
  controller.jumper = dynamic_cast<ManDefaultCtrl5*>(man) != nullptr;
  controller.hasThrust = !controller.pivot && controller.type != "ManDefaultCtrl7";
  // The controller's own field list gives the settings of whichever type it has.
  FieldWriter w;
  man->WriteFields(w);
  Settings doc = w.Document()["settings"];
  for (const auto& [name, value] : cfg.overrides) At(doc, name) = value;
  return doc;
}

}  // namespace

int main(int argc, char** argv) {
  Config cfg;
  for (int i = 1; i < argc; ++i) {
    auto arg = [&](const char* name) { return std::strcmp(argv[i], name) == 0 && i + 1 < argc; };
    if (arg("--threads")) cfg.threads = std::atoi(argv[++i]);
    else if (arg("--seeds")) cfg.seeds = std::atoi(argv[++i]);
    else if (arg("--seconds")) cfg.seconds = (float)std::atof(argv[++i]);
    else if (arg("--slope")) cfg.slope = (float)std::atof(argv[++i]);
    else if (arg("--search")) cfg.search = std::atoi(argv[++i]);
    else if (arg("--sigma")) cfg.sigma = (float)std::atof(argv[++i]);
    else if (arg("--search-seed")) cfg.searchSeed = (uint32_t)std::atoi(argv[++i]);
    else if (arg("--trace")) cfg.trace = std::atoi(argv[++i]);
    else if (arg("--trace-every")) cfg.traceEvery = (float)std::atof(argv[++i]);
    else if (arg("--seed-base")) cfg.seedBase = std::atoi(argv[++i]);
    else if (arg("--side-drag")) cfg.sideDrag = (float)std::atof(argv[++i]);
    else if (arg("--up-drag")) cfg.upDrag = (float)std::atof(argv[++i]);
    else if (arg("--full-drag")) cfg.fullDrag = (float)std::atof(argv[++i]);
    else if (arg("--substeps")) cfg.subSteps = std::atoi(argv[++i]);
    else if (arg("--release")) cfg.release = (float)std::atof(argv[++i]);
    else if (arg("--press")) cfg.press = (float)std::atof(argv[++i]);
    else if (arg("--wide-drag")) cfg.wideDrag = (float)std::atof(argv[++i]);
    else if (arg("--gait-weight")) cfg.gaitWeight = (float)std::atof(argv[++i]);
    else if (arg("--crouch-limit")) cfg.crouchLimit = (float)std::atof(argv[++i]);
    else if (arg("--slope-crouch-limit")) cfg.slopeCrouchLimit = (float)std::atof(argv[++i]);
    else if (arg("--flat-target")) cfg.flatTarget = (float)std::atof(argv[++i]);
    else if (arg("--slope-target")) cfg.slopeTarget = (float)std::atof(argv[++i]);
    else if (arg("--man")) cfg.manFile = argv[++i];
    else if (arg("--params")) cfg.only = "," + std::string(argv[++i]) + ",";
    else if (arg("--tilt-multiplier")) cfg.tiltMultiplier = (float)std::atof(argv[++i]);
    else if (arg("--set") && std::strchr(argv[i + 1], '=')) {
      std::string kv = argv[++i];
      cfg.overrides.push_back({kv.substr(0, kv.find('=')), (float)std::atof(kv.c_str() + kv.find('=') + 1)});
    }
    else if (arg("--drag") && i + 2 < argc) {
      cfg.drag.x = (float)std::atof(argv[++i]);
      cfg.drag.y = (float)std::atof(argv[++i]);
    }
    else if (std::strcmp(argv[i], "--write") == 0) cfg.write = true;
    else if (std::strcmp(argv[i], "--parts") == 0) cfg.parts = true;
    else if (std::strcmp(argv[i], "--scenarios") == 0) cfg.scenarios = true;
    else if (std::strcmp(argv[i], "--evaluate") == 0) cfg.evaluate = true;
    else {
      std::printf("usage: gaittuner [--threads N] [--seeds N] [--seconds S] [--slope DEG] [--search N] [--sigma X]"
                  " [--search-seed N] [--seed-base N] [--substeps N] [--set NAME=VALUE]... [--params A,B,...] [--gait-weight K]"
                  " [--crouch-limit R] [--slope-crouch-limit R] [--flat-target D] [--slope-target D] [--man FILE] [--tilt-multiplier X]"
                  " [--write]"
                  " [--scenarios [--evaluate] [--side-drag X] [--wide-drag X] [--up-drag Y] [--full-drag Y]]"
                  " [--trace SEED [--trace-every S] [--press T] [--release T] [--drag X Y] [--parts]]\n"
                  "  --scenarios alone prints the release and drag scenarios; with --search it adds the drag\n"
                  "  trials to the score and searches the drag gains too.\n");
      return 2;
    }
  }
  Log::SetPrintLevel(LogType::Error);
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  std::shared_ptr<const Template> tpl = LoadMan(cfg.manFile);
  if (!tpl) {
    std::printf("no man template %s\n", cfg.manFile.empty() ? "Men/Default" : cfg.manFile.c_str());
    return 1;
  }
  Controller controller;
  Settings base = BaseSettings(cfg, tpl, controller);
  cfg.rivalTrials = controller.pivot;
  cfg.jumper = controller.jumper;
  if (cfg.trace) {
    // One trial, printed every --trace-every s: where the hips are and how the man holds up.
    ManBench bench(TrialOptions(cfg, tpl, base, cfg.trace, cfg.slope));
    ManTenParts* man = bench.GetWalker();
    if (cfg.tiltMultiplier != 1) man->SetTiltMultiplier(cfg.tiltMultiplier);
    auto* pivot = dynamic_cast<ManPivotWalker*>(man);
    if (cfg.parts)
      for (ManPart* p : man->GetNode()->GetComponentsInChildren<ManPart>()) {
        Vector3 in = p->Body()->InertiaTensor();
        std::printf("%s mass %.2f inertia (%.4f %.4f %.4f)\n", p->GetNode()->Name().c_str(), p->Body()->Mass(), in.x,
                    in.y, in.z);
      }
    int every = std::max(1, (int)std::lround(cfg.traceEvery / ManBench::kStep));
    int resets = 0;
    for (int f = 0; f < (int)std::lround(cfg.seconds / ManBench::kStep); ++f) {
      bench.Step(bench.Time() >= cfg.press && (cfg.release < 0 || bench.Time() < cfg.release), cfg.drag);
      if (man->EnergyResets() > resets) {
        resets = man->EnergyResets();
        std::printf("t %5.2f energy reset: feet %c%c\n", bench.Time(), man->LandedL() ? 'L' : '-', man->LandedR() ? 'R' : '-');
        for (ManPart* p : man->GetNode()->GetComponentsInChildren<ManPart>())
          std::printf("  %s %.2f/%.1f\n", p->GetNode()->Name().c_str(), p->Body()->Velocity().Magnitude(),
                      p->Body()->AngularVelocity().Magnitude());
      }
      for (ManPart* p : man->GetNode()->GetComponentsInChildren<ManPart>())
        if (p->Body()->Velocity().Magnitude() > 8)
          std::printf("t %5.2f fast %s %.1f\n", bench.Time(), p->GetNode()->Name().c_str(),
                      p->Body()->Velocity().Magnitude());
      if (f % every == every - 1 && cfg.parts) {
        std::printf("t %5.2f ke %7.3f |", bench.Time(), ManBench::KineticEnergy(*man));
        for (ManPart* p : man->GetNode()->GetComponentsInChildren<ManPart>())
          std::printf(" %s %.2f/%.1f/%.3fJ@%.2f", p->GetNode()->Name().c_str(), p->Body()->Velocity().Magnitude(),
                      p->Body()->AngularVelocity().Magnitude(), p->Body()->KineticEnergy(),
                      p->Body()->WorldCenterOfMass().y);
        std::printf("\n");
      }
      if (f % every == every - 1) {
        Vector3 h = man->CenterPosition();
        Vector3 up = man->hips->GetNode()->Up();
        float kneeL = ManDefault::CalcCurrentKneeAngle(*man->lowerLegL->GetNode(), *man->thighL->GetNode());
        float kneeR = ManDefault::CalcCurrentKneeAngle(*man->lowerLegR->GetNode(), *man->thighR->GetNode());
        std::printf("t %5.2f hips (%6.2f %5.2f %6.2f) up (%5.2f %5.2f %5.2f) knees %5.2f %5.2f feet %c%c ff %4.2f "
                    "thrust %6.1f\n",
                    bench.Time(), h.x, h.y, h.z, up.x, up.y, up.z, kneeL, kneeR, man->LandedL() ? 'L' : '-',
                    man->LandedR() ? 'R' : '-', man->ForceFactor(), man->LastThrust().Magnitude());
        if (pivot) {
          // Where each foot stands relative to its hip (depth, forward) and which one is the pivot.
          float yL, zL, yR, zR;
          Vector3 hZ = Vector3(man->hips->GetNode()->Forward().x, 0, man->hips->GetNode()->Forward().z).Normalized();
          Man::CalcFootYz(yL, zL, *man->thighL, *man->footL, Vector3::down(), hZ);
          Man::CalcFootYz(yR, zR, *man->thighR, *man->footR, Vector3::down(), hZ);
          Vector2 gL = pivot->FootGoalL(), gR = pivot->FootGoalR();
          std::printf("        pivot %c feet L (%5.2f %5.2f) R (%5.2f %5.2f) goals L (%5.2f %5.2f) R (%5.2f %5.2f) "
                      "land %4.2f %4.2f foot heights %5.2f %5.2f hips v %5.2f\n",
                      pivot->PivotIsL() ? 'L' : 'R', yL, zL, yR, zR, gL.x, gL.y, gR.x, gR.y, pivot->LandFactorL(),
                      pivot->LandFactorR(), man->footL->Position().y, man->footR->Position().y,
                      Vector3::Dot(man->CenterVelocity(), hZ));
        }
      }
    }
    std::printf("%s\n", bench.CurrentReport().ToJson().dump().c_str());
    return 0;
  }
  if (cfg.scenarios && cfg.search == 0 && !cfg.evaluate) {
    Scenarios(cfg, tpl, base);
    return 0;
  }
  bool steering = cfg.scenarios;
  Settings best = base;
  Evaluation bestEval = Evaluate(cfg, tpl, best, steering);
  Print("base", bestEval);

  std::mt19937 rng(cfg.searchSeed);
  std::vector<Param> params =
      controller.pivot ? PivotParams(controller.type) : Params(controller.groundScore, controller.hasThrust);
  if (steering)
    for (const Param& p : SteeringParams(controller.pivot)) params.push_back(p);
  // Each controller is searched over the settings it has.
  std::erase_if(params, [&](const Param& p) {
    try {
      At(best, p.name);
      return false;
    } catch (const std::runtime_error&) {
      return true;
    }
  });
  if (!cfg.only.empty())
    std::erase_if(params, [&](const Param& p) { return cfg.only.find("," + std::string(p.name) + ",") == std::string::npos; });
  if (params.empty()) throw std::runtime_error("gaittuner: --params names no setting the tuner searches");
  for (int it = 0; it < cfg.search; ++it) {
    Settings trial = best;
    std::normal_distribution<float> gauss(0, cfg.sigma);
    std::uniform_int_distribution<int> pick(0, (int)params.size() - 1);
    int changes = 1 + (int)(rng() % 3);
    std::string what;
    for (int c = 0; c < changes; ++c) {
      const Param& p = params[pick(rng)];
      Json& at = At(trial, p.name);
      float v = at.get<float>();
      float step = gauss(rng);
      if (p.additive)
        v += step * (p.hi - p.lo);
      else
        v = v <= 0 ? p.lo + (p.hi - p.lo) * 0.05f : v * std::exp(step);
      v = Mathf::Clamp(v, p.lo, p.hi);
      at = v;
      what += std::string(" ") + p.name + "=" + std::to_string(v);
    }
    Evaluation e = Evaluate(cfg, tpl, trial, steering);
    char label[32];
    std::snprintf(label, sizeof label, "trial %d", it + 1);
    Print(label, e);
    if (e.score > bestEval.score) {
      best = trial;
      bestEval = e;
      std::printf("  better:%s\n", what.c_str());
    }
  }
  Print("best", bestEval);
  std::printf("%s\n", best.dump().c_str());
  if (cfg.write && (cfg.search > 0 || !cfg.overrides.empty())) WriteSettings(cfg, controller.type, best);
  return 0;
}
