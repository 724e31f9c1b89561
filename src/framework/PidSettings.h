#pragma once
// Gains of a PID controller. Controllers hold a pointer to their settings, so changing the gains of
// a shared settings object changes every controller that uses it from its next update on.
namespace Velbo {

class PidSettings {
 public:
  float kp = 0;
  float ki = 0;
  float kd = 0;

  PidSettings() = default;
  PidSettings(float kp_, float ki_, float kd_) : kp(kp_), ki(ki_), kd(kd_) {}
  PidSettings(const PidSettings& other) = default;
  PidSettings& operator=(const PidSettings& other) = default;

  template <class V>
  void Fields(V& v) {
    v("kp", kp);
    v("ki", ki);
    v("kd", kd);
  }
};

}  // namespace Velbo
