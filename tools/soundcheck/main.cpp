// Measures a recording of the game (made with TW_AUDIO_RECORD=FILE) against its cues: for every
// effect that sounds alone, the level heard in its first moments against the level asked for
// (the clip's own level at that pitch plus the requested decibels, centred in stereo), and whether
// every cue starts an onset that can be heard. Usage: soundcheck RECORDING.wav
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"

namespace {

struct Cue {
  double t;
  std::string name;
  float volume, pitch;
};

struct Mono {
  std::vector<float> samples;
  int rate = 0;
};

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// The mid signal (L + R) / 2 of a stereo file, or the one channel of a mono file, in [-1, 1].
bool LoadMono(const std::string& path, Mono& out) {
  std::string bytes, error;
  std::vector<int16_t> s;
  int channels = 0;
  if (!ReadFile(path, bytes) || !AudioClip::DecodeWav(bytes, s, channels, out.rate, error)) return false;
  out.samples.resize(s.size() / channels);
  for (size_t i = 0; i < out.samples.size(); ++i) {
    float v = 0;
    for (int c = 0; c < channels; ++c) v += s[i * channels + c];
    out.samples[i] = v / channels / 32768.0f;
  }
  return true;
}

double Db(double meanSquare) { return 10 * std::log10(std::max(meanSquare, 1e-20)); }

// A clip played alone at `pitch` and gain 1 on a loopback device like the game's: the reference
// that the recording is held against (it carries the device's panning and resampling).
Mono RenderAlone(AudioDevice& device, const std::shared_ptr<AudioClip>& clip, float pitch) {
  AudioSource source;
  source.SetPitch(pitch);
  source.SetClip(clip);
  source.Play();
  Mono out;
  out.rate = device.SampleRate();
  auto stereo = device.Render((int)((clip->Length() / pitch + 0.1) * out.rate));
  out.samples.resize(stereo.size() / 2);
  for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 2 / 32768.0f;
  return out;
}

// Sum of squares over [from, from + length) seconds.
double Energy(const Mono& m, double from, double length) {
  size_t a = (size_t)std::max(0.0, from * m.rate), n = (size_t)(length * m.rate);
  double sum = 0;
  for (size_t i = a; i < a + n && i < m.samples.size(); ++i) sum += (double)m.samples[i] * m.samples[i];
  return sum;
}

// Level of [from, from + length) seconds.
double HeardDb(const Mono& m, double from, double length) { return Db(Energy(m, from, length) / (length * m.rate)); }

std::string Group(const std::string& name) {
  size_t underscore = name.rfind('_');
  return underscore == std::string::npos ? name : name.substr(0, underscore) + "_*";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: soundcheck RECORDING.wav   (cues read from RECORDING.wav.cues.tsv)\n");
    return 2;
  }
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  std::string path = argv[1];
  Mono heard;
  if (!LoadMono(path, heard)) {
    std::fprintf(stderr, "soundcheck: cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<Cue> cues;
  std::ifstream cueFile(path + ".cues.tsv");
  for (std::string line; std::getline(cueFile, line);) {
    std::istringstream ls(line);
    Cue c;
    std::string t, v, p, group;
    std::getline(ls, t, '\t');
    std::getline(ls, c.name, '\t');
    std::getline(ls, v, '\t');
    std::getline(ls, p, '\t');
    c.t = std::stod(t), c.volume = std::stof(v), c.pitch = std::stof(p);
    cues.push_back(c);
  }

  auto device = AudioDevice::OpenLoopback(heard.rate);
  std::map<std::string, std::shared_ptr<AudioClip>> clips;
  for (auto& c : cues)
    if (!clips.count(c.name)) clips[c.name] = AudioClip::LoadWav(Resources::Resolve("Sounds/" + c.name, {".wav"}));
  std::map<std::pair<std::string, float>, Mono> alone;
  for (auto& c : cues)
    if (clips[c.name] && !alone.count({c.name, c.pitch})) alone[{c.name, c.pitch}] = RenderAlone(*device, clips[c.name], c.pitch);
  struct Stats {
    int cues = 0, heardOnset = 0, measured = 0;
    double worst = 0, sum = 0;
  };
  std::map<std::string, Stats> stats;
  std::printf("%9s  %-34s %8s %6s %9s %9s %7s %s\n", "t (s)", "clip", "asked dB", "pitch", "expect dB", "heard dB",
              "diff", "overlaps");
  for (const Cue& c : cues) {
    Stats& s = stats[Group(c.name)];
    ++s.cues;
    // An onset: the first 10 ms after the cue stand 3 dB or more above the 10 ms before it.
    if (HeardDb(heard, c.t, 0.01) - HeardDb(heard, c.t - 0.01, 0.01) >= 3) ++s.heardOnset;
    // The jingle is measured over a longer stretch than the short effects. What every cue sounding
    // in the window adds is expected there (unrelated sounds add by energy).
    double window = c.name == "シーン切り替え2" ? 0.5 : 0.06, energy = 0;
    int overlaps = 0;
    for (const Cue& o : cues) {
      if (o.t >= c.t + window || o.t < c.t - 3) continue;
      if (!alone.count({o.name, o.pitch})) continue;
      double e = Energy(alone[{o.name, o.pitch}], c.t - o.t, window - std::max(0.0, o.t - c.t));
      double gain = std::pow(10.0, o.volume / 10);
      if (e * gain > 0 && &o != &c) ++overlaps;
      energy += e * gain;
    }
    if (energy <= 0) continue;
    double expected = Db(energy / (window * heard.rate)), got = HeardDb(heard, c.t, window);
    ++s.measured;
    s.sum += got - expected;
    s.worst = std::max(s.worst, std::fabs(got - expected));
    std::printf("%9.3f  %-34s %8.2f %6.3f %9.2f %9.2f %+7.2f %d\n", c.t, c.name.c_str(), c.volume, c.pitch, expected,
                got, got - expected, overlaps);
  }
  std::printf("\n%-30s %6s %10s %9s %11s %10s\n", "clip", "cues", "onset ok", "measured", "mean diff", "worst |d|");
  for (auto& [name, s] : stats)
    std::printf("%-30s %6d %10d %9d %+11.2f %10.2f\n", name.c_str(), s.cues, s.heardOnset, s.measured,
                s.measured ? s.sum / s.measured : 0.0, s.worst);

  // The footsteps' rate over the run: one per landing foot.
  std::vector<double> steps;
  for (auto& c : cues)
    if (c.name.rfind("革靴で歩く_", 0) == 0 || c.name.rfind("ハイヒールで歩く_", 0) == 0) steps.push_back(c.t);
  if (steps.size() > 2) {
    std::vector<double> gaps;
    for (size_t i = 1; i < steps.size(); ++i)
      if (steps[i] - steps[i - 1] > 0.02) gaps.push_back(steps[i] - steps[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    std::printf("\nfootsteps: %zu from %.2f s to %.2f s; interval median %.3f s, quartiles %.3f .. %.3f s\n",
                steps.size(), steps.front(), steps.back(), gaps[gaps.size() / 2], gaps[gaps.size() / 4],
                gaps[gaps.size() * 3 / 4]);
  }
  return 0;
}
