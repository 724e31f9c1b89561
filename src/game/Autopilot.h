#pragma once
// Plays a level as a person would, through the real pointer pipeline: one finger held on the
// screen, dragged sideways to lean the man back towards the road centre. A test and demo aid; the
// game never turns it on by itself.
#include <cstdint>
#include <random>
#include <string>

#include "engine/Vector2.h"
#include "engine/Vector3.h"

class Level;
class Node;

class Autopilot {
 public:
  // Sideways drag (fraction of the screen's shorter side) per unit of distance off the centre line,
  // and per unit of sideways speed (damping, so that he does not swing across the road).
  float steerGain = 0.2f;
  float steerDamping = 0.4f;
  // Largest sideways drag, so that he is leaned, not thrown.
  float maxSteer = 0.35f;
  // Constant upward drag: leaning a little forwards walks faster and steps over gaps and pillar
  // tops that a man walking upright stumbles on.
  float forwardDrag = 0.5f;
  // A blade spinning low over the road within `laneLookahead` ahead is walked round: he steers to a
  // lane `laneMargin` outside its reach, on the side he is on, but no nearer the road's edge than
  // `laneEdgeMargin`.
  float laneLookahead = 18.0f;
  float laneMargin = 0.9f;
  float laneEdgeMargin = 0.5f;
  // Largest sideways drag in that lane: it lies up the side of the road's trough, which pulls him
  // back in.
  float laneMaxSteer = 0.4f;
  // A rival within `rivalAhead` ahead or `rivalBehind` behind along the road and nearer than
  // `rivalClearance` sideways is stepped round: he steers to a lane that far to the rival's other
  // side (the side he is on), so that they do not bump each other off their strides. Without a
  // rival it never acts.
  float rivalAhead = 4.0f;
  float rivalBehind = 1.0f;
  float rivalClearance = 2.0f;
  // The blades that swing or slide across the road are timed: each update he foresees, for a few
  // forward drags, whether his body walking on at the matching pace would meet a blade's bar in the
  // next `paceLookahead` seconds, and takes the drag nearest to the plain one that meets none (or,
  // when all do, the one that meets it latest), holding a new drag for `paceHoldSeconds`.
  bool timeBlades = true;
  float paceLookahead = 5.0f;
  // Walking speed gained per unit of upward drag (lost per unit of downward drag), as a share of
  // the speed with none.
  float paceGainPerDrag = 0.25f;
  // The drags a pace may take: further up his stride outruns him and he falls, further down he
  // stumbles over gaps and pillar tops.
  float maxPaceDrag = 1.0f;
  float minPaceDrag = -0.25f;
  // Seconds a new pace is held before another may take its place.
  float paceHoldSeconds = 0.75f;
  // A man who has not got `stallDistance` further along the road in `stallSeconds` is stuck
  // standing: the finger is lifted for `liftSeconds` and pressed again, which starts his gait afresh.
  float stallDistance = 0.3f;
  float stallSeconds = 2.5f;
  float liftSeconds = 1.2f;
  // Lifts at random moments, as a careless player would: on average this many a second while the
  // finger is down, each for `randomLiftSeconds`; long soak runs use it to die and retry.
  float randomLiftsPerSecond = 0;
  float randomLiftSeconds = 2.5f;
  void SeedRandom(uint32_t seed) { random.seed(seed); }
  // Where the finger goes down, as a fraction of the screen (x from the left, y from the bottom).
  Vector2 pressPoint{0.5f, 0.35f};
  // Injected finger id.
  int pointerId = 7;

  // Once per frame, after Input::BeginFrame and before the input module runs: presses, drags or
  // lifts the finger for `level` (none lifts it). A new level gets a fresh press.
  void Update(const Level* level, int screenWidth, int screenHeight);
  // The same with the frame's time given (the stall watch counts it).
  void Update(const Level* level, int screenWidth, int screenHeight, float deltaTime);
  // While a screen is shown over the level, once per frame instead of Update: the finger is lifted,
  // and after `screenTapSeconds` it taps `screenTapPoint` once, as a player who wants to play on
  // would (a tap on empty space declines an offer and closes the settings).
  void TapThroughScreen(int screenWidth, int screenHeight, float deltaTime);
  Vector2 screenTapPoint{0.5f, 0.8f};
  float screenTapSeconds = 1.0f;
  // Lifts the finger if it is down.
  void Release();
  // Times the finger was lifted because the man stood stuck, and at random.
  int Restarts() const { return restarts; }
  int RandomLifts() const { return randomLifts; }

  bool Down() const { return down; }
  // The drag of the last update, in the units of the pointer state (fraction of the shorter side).
  Vector2 Drag() const { return drag; }
  // Sideways distance of the man from the centre line at the last update.
  float Offset() const { return offset; }

 private:
  const Level* current = nullptr;
  // The level's name and whether it was cleared, which tell a retry from a new level once the
  // level itself is gone; the tries of this level so far and the plain drag of this try.
  std::string currentName;
  bool currentCleared = false;
  int tryIndex = 0;
  float plainDrag = 0;
  int restarts = 0;
  int randomLifts = 0;
  std::mt19937 random;
  bool down = false;
  Vector2 pressPixels;
  Vector2 lastPixels;
  Vector2 drag;
  float offset = 0;
  // Course parameter the stall watch measures from, the time since, and the time left lifted.
  float watchedParameter = 0;
  // Along-road speed he walks at with no drag, smoothed.
  float plainSpeed = 0;
  // The upward drag the pace chose, and the seconds since it did.
  float pace = 0;
  float paceHeld = 0;
  float stallTimer = 0;
  float liftTimer = 0;
  // Time a screen has been shown since the last tap.
  float screenTimer = 0;
  // Lifts now (if down); the next updates press again once liftTimer has run out.
  void Lift(float seconds);
  // The sideways offset from the centre line to walk at, round a spinning blade ahead (0 without one).
  float Lane(const Level& level, Vector3 position, float currentOffset) const;
  // Walking speed at an upward drag, as a share of the speed with none.
  float SpeedShare(float up) const;
  // The upward drag that takes him past the timed blades ahead untouched (the plain drag when none
  // is near or none helps).
  float Pace(const Level& level, Vector3 position, float plainSpeed);
  // Seconds until a man walking on along `forward` at `speed` first meets a timed blade's bar
  // within `seconds`, or a negative value when he meets none.
  float FirstBladeContact(const Level& level, Vector3 position, Vector3 forward, float speed, float seconds) const;
  // The lane clear of a rival beside or just ahead, or `lane` when none is near.
  float RivalLane(const Level& level, Vector3 position, float currentOffset, float lane) const;
};
