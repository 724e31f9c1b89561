/*
 * Filters a signal sample by sample through a recursive section; the history of past inputs and
 * outputs carries over between calls, so each separate signal needs its own instance.
 */
#pragma once
// Second-order filter sections.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Rate.h"

namespace Dsp {

// A biquad (the audio cookbook's forms).
class Biquad {
 public:
  static Biquad LowPass(double f, double q) { return Make(f, q, 0); }
  static Biquad HighPass(double f, double q) { return Make(f, q, 1); }
  // Band pass with 0 dB peak gain.
  static Biquad BandPass(double f, double q) { return Make(f, q, 2); }
  float Process(float x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values move first, before the newer ones overwrite them.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return (float)y;
  }
  void Run(Buffer& b) {
    for (float& s : b) s = Process(s);
  }

 private:
  static Biquad Make(double f, double q, int kind) {
    Biquad r;
    // Frequencies above 0.45 of the rate (19845 Hz at 44100) are held there, keeping w below Pi; q
    // divides, so it must not be zero.
    double w = 2 * Pi * std::min(f, Rate * 0.45) / Rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    if (kind == 0) {
      r.b0 = (1 - c) / 2, r.b1 = 1 - c, r.b2 = (1 - c) / 2;
    } else if (kind == 1) {
      r.b0 = (1 + c) / 2, r.b1 = -(1 + c), r.b2 = (1 + c) / 2;
    } else {
      r.b0 = alpha, r.b1 = 0, r.b2 = -alpha;
    }
    r.a1 = -2 * c, r.a2 = 1 - alpha;
    // Dividing by a0 here spares Process that division on every sample.
    r.b0 /= a0, r.b1 /= a0, r.b2 /= a0, r.a1 /= a0, r.a2 /= a0;
    return r;
  }
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

}  // namespace Dsp
