#pragma once
// The synthesiser's building blocks: a mono float buffer, envelopes, tones, noise bursts, a small
// reverb and levelling.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Biquad.h"
#include "Noise.h"
#include "Rate.h"

namespace Dsp {

inline Buffer Make(double seconds) { return Buffer((size_t)std::ceil(seconds * Rate), 0.0f); }
inline int Index(double seconds) { return (int)std::lround(seconds * Rate); }

// Note number to frequency (69 = A4 = 440 Hz).
inline double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Attack (linear) then exponential decay with the given time constant, in seconds.
inline float Hit(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return (float)(t / attack);
  return (float)std::exp(-(t - attack) / decay);
}

// 1 until the last 5 ms of a sound `n` samples long, then down to 0: a sound cut short never clicks.
inline float EndTaper(int i, int n) { return std::min(1.0f, (float)(n - i) / (0.005f * Rate)); }

// A decaying noise burst through a band pass, added at `start`.
inline void AddNoiseBurst(Buffer& out, Noise& noise, double start, double length, double attack, double decay,
                          double centre, double q, float gain) {
  Biquad filter = Biquad::BandPass(centre, q);
  int from = Index(start), n = Index(length);
  for (int i = 0; i < n && from + i < (int)out.size(); ++i) {
    double t = (double)i / Rate;
    out[from + i] += gain * filter.Process(noise.White()) * Hit(t, attack, decay) * EndTaper(i, n);
  }
}

// A decaying sine whose frequency glides exponentially from f0 to f1 over `glide` seconds.
inline void AddPing(Buffer& out, double start, double length, double f0, double f1, double glide, double attack,
                    double decay, float gain) {
  int from = Index(start), n = Index(length);
  double phase = 0;
  for (int i = 0; i < n && from + i < (int)out.size(); ++i) {
    double t = (double)i / Rate;
    double f = t < glide ? f0 * std::pow(f1 / f0, t / glide) : f1;
    phase += 2 * Pi * f / Rate;
    out[from + i] += gain * (float)std::sin(phase) * Hit(t, attack, decay) * EndTaper(i, n);
  }
}

// Schroeder reverb: parallel combs into series all-passes, mixed in with `wet`.
inline void Reverb(Buffer& b, double roomSize, float damping, float wet) {
  const double combs[] = {0.0297, 0.0371, 0.0411, 0.0437};
  const double passes[] = {0.005, 0.0017};
  Buffer sum(b.size(), 0.0f);
  for (double c : combs) {
    std::vector<float> line((size_t)(c * roomSize * Rate) + 1, 0.0f);
    size_t at = 0;
    float low = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      float y = line[at];
      low = y * (1 - damping) + low * damping;
      line[at] = b[i] + low * 0.8f;
      at = (at + 1) % line.size();
      sum[i] += y * 0.25f;
    }
  }
  for (double p : passes) {
    std::vector<float> line((size_t)(p * Rate) + 1, 0.0f);
    size_t at = 0;
    for (float& s : sum) {
      float delayed = line[at];
      float y = -0.5f * s + delayed;
      line[at] = s + 0.5f * delayed;
      at = (at + 1) % line.size();
      s = y;
    }
  }
  for (size_t i = 0; i < b.size(); ++i) b[i] += wet * sum[i];
}

// Scales the buffer so that its largest sample is `peakDb` below full scale.
inline void Normalize(Buffer& b, double peakDb) {
  float peak = 0;
  for (float s : b) peak = std::max(peak, std::fabs(s));
  if (peak <= 0) return;
  float scale = (float)(std::pow(10.0, peakDb / 20) / peak);
  for (float& s : b) s *= scale;
}

// Fades the last `seconds` out linearly, so a clip never ends on a click.
inline void FadeOutTail(Buffer& b, double seconds) {
  int n = std::min((int)b.size(), Index(seconds));
  for (int i = 0; i < n; ++i) b[b.size() - 1 - i] *= (float)i / n;
}

// The end of every effect: the room, the level, and a fade so that the clip never ends on a click.
inline void Finish(Buffer& b, double roomSize, float damping, float wet, double peakDb, double tail) {
  Reverb(b, roomSize, damping, wet);
  Normalize(b, peakDb);
  FadeOutTail(b, tail);
}

}  // namespace Dsp
