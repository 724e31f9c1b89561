#pragma once
// The memory of a PID controller (previous error and integral), and the discrete update shared by
// the scalar, vector and orientation controllers.
#include "framework/PidSettings.h"

namespace Velbo {

template <class T>
struct PidState {
  T prevE{};
  T eSum{};

  PidState() = default;
  PidState(T prevE_, T eSum_) : prevE(prevE_), eSum(eSum_) {}

  // One update with error e. The integral term uses the integral before this update (it lags one
  // step); the integral follows the trapezoid rule; the derivative needs a previous update and a
  // positive step. No clamping: the caller owns any limits.
  T Step(const PidSettings& s, bool& started, T e, float deltaTime) {
    T out = e * s.kp + eSum * s.ki;
    eSum = eSum + (e + prevE) * (0.5f * deltaTime);
    if (deltaTime > 0 && started) out = out + (e - prevE) * (s.kd / deltaTime);
    started = true;
    prevE = e;
    return out;
  }
};

}  // namespace Velbo
