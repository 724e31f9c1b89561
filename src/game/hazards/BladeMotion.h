#pragma once
// Moves a course blade's kinematic body from its rest pose: a sweep swings it to and fro about a
// local axis, a spin turns it steadily about that axis, a rise slides it up and down along it.
// The level steps it every physics step; the body is kinematic, so it pushes and cuts whatever it
// meets and is never pushed back.
#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Serialization.h"
#include "engine/Vector3.h"

class BladeMotion : public Component {
  TW_FIELDS(BladeMotion)

 public:
  enum class Mode : int32_t { Sweep = 0, Spin = 1, Rise = 2 };

  Mode mode = Mode::Sweep;
  // Local axis of the turn or the slide.
  Vector3 axis{0, 1, 0};
  // Sweep: half the swing in degrees; rise: half the travel in units; spin: unused.
  float amplitude = 60;
  // Sweep and rise: cycles per second; spin: degrees per second.
  float speed = 0.5f;
  // Sweep and rise: fraction of a cycle at start.
  float phase = 0;

  template <class V>
  void Fields(V& v) {
    v("mode", mode);
    v("axis", axis);
    v("amplitude", amplitude);
    v("speed", speed);
    v("phase", phase);
  }

  void ManualStart();
  void ManualFixedUpdate(float deltaTime);
  // The local pose the motion gives `secondsAhead` from now (0: the pose of the last step).
  void LocalPoseAt(float secondsAhead, Vector3& localPosition, Quaternion& localRotation) const;

 private:
  Vector3 restPosition;
  Quaternion restRotation;
  float time = 0;
};
