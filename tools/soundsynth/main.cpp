// Synthesises every sound clip of the game into 16-bit PCM WAV files, named after the clips.
// Run by the build: soundsynth OUTPUT_FOLDER. Every clip comes out the same from every run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Dsp.h"
#include "engine/audio/AudioClip.h"

using namespace Dsp;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- instruments

// A mallet note: a few harmonic partials, the higher ones dying faster.
void AddMallet(Buffer& out, double start, double note, double length, float gain) {
  const double partials[][3] = {{1, 1.0, 1.0}, {2, 0.35, 0.5}, {3, 0.12, 0.33}, {4.2, 0.06, 0.2}};
  double f = Midi(note);
  for (auto& p : partials) AddPing(out, start, length, f * p[0], f * p[0], 0, 0.002, length * 0.35 * p[2], gain * (float)p[1]);
}

// A soft pad chord tone: three slightly detuned saws (band limited), low-passed, slow edges.
void AddPad(Buffer& out, double start, double note, double length, float gain) {
  Biquad filter = Biquad::LowPass(1800, 0.7);
  int from = Index(start), n = Index(length + 0.3);
  double f = Midi(note), phase[3] = {0, 0.3, 0.7};
  const double detune[3] = {1.0, 1.0035, 0.9965};
  for (int i = 0; i < n && from + i < (int)out.size(); ++i) {
    double t = (double)i / Rate, s = 0;
    for (int v = 0; v < 3; ++v) {
      phase[v] += 2 * Pi * f * detune[v] / Rate;
      for (int k = 1; k <= 10 && k * f < Rate * 0.45; ++k) s += std::sin(k * phase[v]) / k;
    }
    double env = std::min(1.0, t / 0.04) * (t < length ? 1.0 : std::exp(-(t - length) / 0.08));
    out[from + i] += gain * filter.Process((float)(s / 3 * env));
  }
}

// A round bass note: sine and a little second harmonic, plucked.
void AddBass(Buffer& out, double start, double note, double length, float gain) {
  double f = Midi(note);
  AddPing(out, start, length, f, f, 0, 0.004, length * 0.6, gain);
  AddPing(out, start, length, 2 * f, 2 * f, 0, 0.004, length * 0.25, gain * 0.3f);
}

void AddKick(Buffer& out, double start, float gain) {
  AddPing(out, start, 0.35, 130, 45, 0.07, 0.001, 0.12, gain);
}

void AddSnare(Buffer& out, Noise& noise, double start, float gain) {
  AddNoiseBurst(out, noise, start, 0.25, 0.001, 0.07, 2000, 0.6, gain);
  AddPing(out, start, 0.15, 220, 180, 0.03, 0.001, 0.04, gain * 0.5f);
}

void AddHat(Buffer& out, Noise& noise, double start, float gain) {
  AddNoiseBurst(out, noise, start, 0.06, 0.0005, 0.012, 8500, 1.5, gain);
}

// A glass shard: an inharmonic ring of three partials that dies within tens of milliseconds.
void AddShard(Buffer& out, Noise& noise, double start, float gain) {
  double f = noise.Range(2200, 7500), decay = noise.Range(0.015, 0.07);
  AddPing(out, start, decay * 6, f, f, 0, 0.0005, decay, gain);
  AddPing(out, start, decay * 5, f * 1.62, f * 1.62, 0, 0.0005, decay * 0.7, gain * 0.5f);
  AddPing(out, start, decay * 4, f * 2.47, f * 2.47, 0, 0.0005, decay * 0.5, gain * 0.3f);
  AddNoiseBurst(out, noise, start, 0.01, 0.0002, 0.002, f, 2, gain * 0.6f);
}

// ---------------------------------------------------------------- clips

// A leather-soled shoe on a hard floor: the heel's knock with a low body thud, then the sole's
// slap a few tens of milliseconds later.
Buffer LeatherStep(uint32_t seed) {
  Noise noise(seed);
  Buffer b = Make(0.32);
  double tone = noise.Range(0.9, 1.12), slap = noise.Range(0.05, 0.075);
  AddPing(b, 0, 0.12, 150 * tone, 70 * tone, 0.03, 0.001, 0.025, 0.9f);
  AddNoiseBurst(b, noise, 0, 0.08, 0.0008, 0.012, 1400 * tone, 1.1, 1.8f);
  AddNoiseBurst(b, noise, 0, 0.06, 0.0005, 0.006, 3800 * tone, 1.5, 0.7f);
  AddNoiseBurst(b, noise, 0.004, 0.12, 0.002, 0.03, 450 * tone, 1.2, 1.0f);
  AddNoiseBurst(b, noise, slap, 0.1, 0.002, 0.018, 1000 * tone, 0.9, 0.9f);
  AddNoiseBurst(b, noise, slap + 0.003, 0.1, 0.003, 0.03, 300 * tone, 1, 0.4f);
  Finish(b, 0.45, 0.45f, 0.18f, -3, 0.05);
  return b;
}

// A high heel on a hard floor: the tip's sharp tick that rings briefly, the toe's softer tap just
// before it, and more of the room after.
Buffer HeelStep(uint32_t seed) {
  Noise noise(seed);
  Buffer b = Make(0.4);
  double tone = noise.Range(0.92, 1.1), toe = 0.0, heel = noise.Range(0.035, 0.05);
  AddNoiseBurst(b, noise, toe, 0.06, 0.001, 0.01, 1700 * tone, 1.2, 0.8f);
  AddNoiseBurst(b, noise, heel, 0.05, 0.0003, 0.003, 5000 * tone, 1.2, 1.6f);
  AddPing(b, heel, 0.15, 2900 * tone, 2800 * tone, 0.01, 0.0003, 0.012, 0.4f);
  AddPing(b, heel, 0.15, 4700 * tone, 4600 * tone, 0.01, 0.0003, 0.007, 0.25f);
  AddPing(b, heel, 0.1, 260 * tone, 160 * tone, 0.02, 0.0005, 0.015, 0.35f);
  Finish(b, 0.8, 0.55f, 0.2f, -3, 0.08);
  return b;
}

// Glass breaking: the crack, a hiss of fine fragments and a shower of shards that thins out.
Buffer GlassBreak(uint32_t seed, double length, int shards, float thud) {
  Noise noise(seed);
  Buffer b = Make(length);
  AddNoiseBurst(b, noise, 0, 0.05, 0.0003, 0.004, 3500, 0.5, 2.0f);
  if (thud > 0) {
    AddPing(b, 0, 0.4, 110, 50, 0.08, 0.001, 0.08, thud);
    AddNoiseBurst(b, noise, 0, 0.3, 0.001, 0.06, 250, 0.8, thud * 1.5f);
  }
  // A bed of fine fragments: high noise falling away over the first half second.
  Biquad high = Biquad::HighPass(3000, 0.7);
  for (int i = 0; i < Index(length * 0.6) && i < (int)b.size(); ++i)
    b[i] += 0.35f * high.Process(noise.White()) * Hit((double)i / Rate, 0.002, 0.12);
  for (int i = 0; i < shards; ++i) {
    // Most shards fall early; a few bounce on later.
    double u = noise.Range(0, 1), t = 0.004 + length * 0.55 * u * u;
    AddShard(b, noise, t, (float)(0.6 * std::exp(-t / (length * 0.3)) * noise.Range(0.3, 1.0)));
  }
  Finish(b, 0.9, 0.25f, 0.22f, -1, 0.15);
  return b;
}

// A man's scream that falls away: a voiced "ah" built from harmonics shaped by the vowel's
// formants, pitch jumping up, wavering, then sinking as he drops out of hearing.
Buffer Scream() {
  Noise noise(71);
  const double length = 2.6;
  Buffer b = Make(length);
  struct Formant {
    double f, width, gain;
  };
  const Formant ah[] = {{780, 220, 1.0}, {1250, 260, 0.75}, {2700, 380, 0.4}, {3500, 450, 0.25}};
  auto shape = [&](double f) {
    // A floor under the formants keeps the whole harmonic series audible, as in a strained voice.
    double g = 0.08;
    for (auto& fm : ah) g += fm.gain / (1 + std::pow((f - fm.f) / (fm.width / 2), 2));
    return g;
  };
  double phase = 0, jitter = 0;
  Biquad breathA = Biquad::BandPass(1300, 2), breathB = Biquad::BandPass(2700, 2);
  for (int i = 0; i < (int)b.size(); ++i) {
    double t = (double)i / Rate;
    double rise = std::min(1.0, t / 0.18);
    double f0 = 190 + 210 * (1 - std::pow(1 - rise, 3));
    double sink = t > 0.9 ? std::min(1.0, (t - 0.9) / 1.7) : 0;
    f0 *= 1 - 0.35 * sink * sink;
    jitter = 0.995 * jitter + 0.005 * noise.White();
    f0 *= 1 + 0.025 * std::sin(2 * Pi * 5.5 * t) + 0.6 * jitter;
    phase += 2 * Pi * f0 / Rate;
    double s = 0;
    for (int k = 1; k * f0 < 8000; ++k) s += shape(k * f0) * std::sin(k * phase) / std::pow(k, 0.6);
    // Strain: a fast flutter of the amplitude roughens the voice.
    s *= 1 + 0.2 * std::sin(2 * Pi * 31 * t);
    double breath = breathA.Process(noise.White()) + 0.6 * breathB.Process(noise.White());
    double env = std::min(1.0, t / 0.06) * (t < 0.5 ? 1.0 : std::exp(-(t - 0.5) / 0.6));
    b[i] = (float)((0.35 * s + 0.12 * breath) * env);
  }
  Finish(b, 1.0, 0.35f, 0.2f, -1, 0.2);
  return b;
}

// Confirm button: a bright pop that drops in pitch, with a tiny click at its front.
Buffer ConfirmClick() {
  Noise noise(7);
  Buffer b = Make(0.18);
  AddPing(b, 0, 0.15, 1900, 1000, 0.035, 0.001, 0.04, 1.0f);
  AddPing(b, 0, 0.1, 3800, 2000, 0.035, 0.001, 0.02, 0.25f);
  AddNoiseBurst(b, noise, 0, 0.02, 0.0002, 0.002, 6000, 1, 0.5f);
  Finish(b, 0.4, 0.4f, 0.12f, -1, 0.03);
  return b;
}

// Purchase: a coin's two bright bell strokes rising a fourth, with shimmer.
Buffer Purchase() {
  Noise noise(10);
  Buffer b = Make(0.9);
  const double strokes[][2] = {{0.0, 83}, {0.075, 88}};
  for (auto& s : strokes) {
    double f = Midi(s[1]);
    AddPing(b, s[0], 0.8, f, f, 0, 0.001, 0.22, 0.8f);
    AddPing(b, s[0], 0.6, f * 2.76, f * 2.76, 0, 0.001, 0.09, 0.3f);
    AddPing(b, s[0], 0.4, f * 5.4, f * 5.4, 0, 0.001, 0.04, 0.15f);
    AddNoiseBurst(b, noise, s[0], 0.03, 0.0002, 0.003, 7000, 1, 0.4f);
  }
  Finish(b, 0.9, 0.3f, 0.25f, -1, 0.1);
  return b;
}

// Selecting an owned man: a soft mallet figure, a fifth then the octave.
Buffer Select() {
  Buffer b = Make(0.45);
  AddMallet(b, 0, 79, 0.35, 0.7f);
  AddMallet(b, 0.06, 84, 0.38, 0.8f);
  Finish(b, 0.7, 0.35f, 0.2f, -1, 0.06);
  return b;
}

// Refusal: two short low beeps of a soft square wave, levelled by its loudness (a square wave is
// far denser than the other button sounds at the same peak).
Buffer Beep() {
  Buffer b = Make(0.32);
  Biquad soften = Biquad::LowPass(2500, 0.7);
  for (double start : {0.0, 0.14}) {
    int from = Index(start), n = Index(0.1);
    for (int i = 0; i < n; ++i) {
      double t = (double)i / Rate, f = 494, s = 0;
      for (int k = 1; k < 12; k += 2) s += std::sin(2 * Pi * k * f * t) / k;
      double env = std::min(1.0, t / 0.004) * std::min(1.0, (0.1 - t) / 0.01);
      b[from + i] += (float)(s * env);
    }
  }
  soften.Run(b);
  Finish(b, 0.3, 0.5f, 0.08f, -11, 0.03);
  return b;
}

// The clear jingle: a rising arpeggio, a turn over subdominant and dominant chords, and a held
// tonic chord with a sparkle on top. It is written low because the game plays it 1.5 to 2.5
// times faster and higher.
Buffer ClearJingle() {
  Noise noise(2);
  Buffer b = Make(2.2);
  const double melody[][3] = {// start, note, length
                              {0.00, 60, 0.1}, {0.09, 64, 0.1}, {0.18, 67, 0.1}, {0.27, 72, 0.2},
                              {0.45, 69, 0.12}, {0.57, 71, 0.12}, {0.69, 72, 1.0}};
  for (auto& m : melody) {
    AddMallet(b, m[0], m[1], m[2] + 0.5, 0.5f);
    AddPad(b, m[0], m[1] + 12, m[2] * 0.8, 0.12f);
  }
  const double chords[][5] = {// start, length, three notes
                              {0.00, 0.42, 48, 52, 55}, {0.45, 0.12, 53, 57, 60}, {0.57, 0.12, 55, 59, 62},
                              {0.69, 1.0, 48, 55, 64}};
  for (auto& c : chords) {
    for (int i = 2; i < 5; ++i) AddPad(b, c[0], c[i], c[1], 0.16f);
    AddBass(b, c[0], c[2] - 12, c[1] + 0.2, 0.5f);
  }
  for (int i = 0; i < 6; ++i) AddMallet(b, 0.75 + 0.05 * i, 84 + (i % 3) * 4 + (i / 3) * 12, 0.3, 0.18f);
  AddNoiseBurst(b, noise, 0.69, 0.6, 0.01, 0.15, 9000, 1, 0.08f);
  Finish(b, 1.0, 0.3f, 0.3f, -1, 0.3);
  return b;
}

// A short loop: C, A minor, F, G at 120 beats a minute, pad chords, a walking bass, an arpeggio
// and a light beat. The tail past the loop's end is folded onto its start, so it loops seamlessly.
Buffer MusicLoop() {
  Noise noise(120);
  const double beat = 0.5, loop = 16 * beat;
  Buffer b = Make(loop + 2.0);
  const int roots[4] = {48, 45, 41, 43};
  const int thirds[4] = {4, 3, 4, 4};
  for (int bar = 0; bar < 4; ++bar) {
    double t0 = bar * 4 * beat;
    int r = roots[bar], chord[3] = {r + 12, r + 12 + thirds[bar], r + 19};
    for (int n : chord) AddPad(b, t0, n, 4 * beat - 0.05, 0.07f);
    const int walk[4] = {0, 7, 12, 7};
    for (int q = 0; q < 4; ++q) AddBass(b, t0 + q * beat, r - 12 + walk[q], beat * 0.9, 0.45f);
    const int arp[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int e = 0; e < 8; ++e) {
      int n = chord[arp[e]] + 12 + (e >= 4 && arp[e] == 2 ? 5 : 0);
      AddMallet(b, t0 + e * beat / 2, n, 0.4, e % 2 ? 0.13f : 0.18f);
    }
    for (int q = 0; q < 4; ++q) {
      if (q % 2 == 0) AddKick(b, t0 + q * beat, 0.6f);
      else AddSnare(b, noise, t0 + q * beat, 0.35f);
    }
    for (int e = 0; e < 8; ++e) AddHat(b, noise, t0 + e * beat / 2, e % 2 ? 0.25f : 0.4f);
  }
  Reverb(b, 0.8, 0.35f, 0.2f);
  int n = Index(loop);
  for (size_t i = n; i < b.size(); ++i) b[i - n] += b[i];
  b.resize(n);
  Normalize(b, -1);
  return b;
}

// ---------------------------------------------------------------- output

bool WriteWav(const fs::path& file, const Buffer& b) {
  std::vector<int16_t> samples(b.size());
  for (size_t i = 0; i < b.size(); ++i) samples[i] = (int16_t)std::lround(std::clamp((double)b[i], -1.0, 1.0) * 32767);
  return AudioClip::WriteWav(file, samples, 1, Rate);
}

struct ClipRecipe {
  std::string name;
  std::function<Buffer()> make;
};

std::vector<ClipRecipe> Recipes() {
  std::vector<ClipRecipe> r;
  for (int i = 0; i < 4; ++i) {
    r.push_back({"革靴で歩く_" + std::to_string(i), [i] { return LeatherStep(101 + 17 * i); }});
    r.push_back({"ハイヒールで歩く_" + std::to_string(i), [i] { return HeelStep(201 + 23 * i); }});
  }
  r.push_back({"ガラスが割れる3", [] { return GlassBreak(3, 1.3, 70, 0); }});
  r.push_back({"ガラスが割れる2", [] { return GlassBreak(2, 1.7, 110, 0.9f); }});
  r.push_back({"男性の悲鳴フェードアウト", Scream});
  r.push_back({"決定ボタンを押す7", ConfirmClick});
  r.push_back({"決定ボタンを押す10", Purchase});
  r.push_back({"決定ボタンを押す19", Select});
  r.push_back({"ビープ音2", Beep});
  r.push_back({"シーン切り替え2", ClearJingle});
  r.push_back({"Bgm", MusicLoop});
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::printf("usage: soundsynth OUTPUT_FOLDER [NAME...]\nWrites every clip (or the named ones) as NAME.wav.\n");
    return argc < 2 ? 2 : 0;
  }
  fs::path folder = argv[1];
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::vector<std::string> only(argv + 2, argv + argc);
  int written = 0;
  for (auto& recipe : Recipes()) {
    if (!only.empty() && std::find(only.begin(), only.end(), recipe.name) == only.end()) continue;
    if (!WriteWav(folder / (recipe.name + ".wav"), recipe.make())) {
      std::fprintf(stderr, "soundsynth: cannot write %s\n", (folder / (recipe.name + ".wav")).c_str());
      return 1;
    }
    ++written;
  }
  std::printf("soundsynth: %d clips in %s\n", written, folder.c_str());
  return 0;
}
