#pragma once
// Sound effects on a small pool of channels and music on two alternating, cross-fading channels.
// Clips are loaded by name into a reference-counted cache that keeps the most recently requested
// ones. Every level is in decibels (0 dB = full scale); linear gain exists only at the sources.
#include <cfloat>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Application.h"
#include "engine/Component.h"
#include "engine/Serialization.h"
#include "engine/audio/AudioSource.h"
#include "framework/ISoundManager.h"

class AudioClip;
class AudioDevice;
class AudioLoadRequest;

namespace Velbo {

class SoundManager : public Component, public Application::Root, public ISoundManager {
 public:
  // Passed as the overlap of a music request: start when the current music has ended.
  static constexpr float OverlapDurationUntilEnd = -std::numeric_limits<float>::infinity();
  // "Largest date": the estimated end of a loop.
  static constexpr double EndOfTime = std::numeric_limits<double>::infinity();

  using Loader = std::function<std::shared_ptr<AudioLoadRequest>(const std::string& path)>;

  class Clip {
   public:
    Clip(std::string name, std::shared_ptr<AudioLoadRequest> request, bool useNativeAudio);
    int referenceCount = 0;
    std::shared_ptr<AudioLoadRequest> loadRequest;
    bool useNativeAudio = false;
    std::string Name;
    std::string Exception;  // empty: no error
    std::shared_ptr<AudioClip> audioClip;
    bool Loading() const { return !audioClip && Exception.empty(); }
    bool Referenced() const { return referenceCount > 0; }
    float Length() const;
    void Update();
    void Dispose();
  };

  class ClipManager {
   public:
    ClipManager(const std::string& assetRootPath, int cacheSize, Loader loader);
    ~ClipManager();
    Clip* Load(const std::string& name, bool useNativeAudio);
    Clip* Find(const std::string& name) const;
    void Update();
    void UnloadUnused();
    int Count() const { return (int)clips.size(); }
    // Names from the most recently requested on.
    std::vector<std::string> RankedNames() const;

   private:
    void Unload(std::list<std::unique_ptr<Clip>>::iterator it);
    std::unordered_map<std::string, std::list<std::unique_ptr<Clip>>::iterator> clips;
    std::list<std::unique_ptr<Clip>> rankedClips;
    int cacheSize;
    std::string rootPath;
    Loader loader;
  };

  class Channel {
   public:
    explicit Channel(Node* node);
    ~Channel();
    bool Playing = false;
    Clip* clip = nullptr;
    float BaseVolume = 0;
    float Volume = 0;
    double EstimatedEndTime = 0;
    std::unique_ptr<AudioSource> source;
    bool playRequested = false;
    bool actuallyStarted = false;
    float delay = 0;
    float fadeSpeed = 0;
    float fadedVolume = 0;
    bool paused = false;
    Node* node = nullptr;
    // The source was started by the last update (for the recording's cues).
    bool startedNow = false;

    bool Busy() const { return playRequested || Playing; }
    bool Looping() const { return source->Loop(); }
    std::string ClipName() const { return clip ? clip->Name : std::string(); }
    void RequestPlay(Clip* clip, float baseVolume, float modifier, bool loop, float pitch, float delay,
                     float fadeDuration, bool startWithPaused, float silenceDb, double now);
    void Update(float deltaTime, float modifier, float silenceDb);
    void StopImmediately();
    void Stop(float fadeDuration, float silenceDb);
    // dB per second from `from` down to silence over `fadeDuration`.
    static float FadeOutSpeed(float from, float fadeDuration, float silenceDb);
    void ApplyVolume(float modifier);
  };

  int seChannelCount = 4;
  float masterVolume = 0;
  float bgmVolume = 0;
  float seVolume = 0;
  std::string assetRootPath = "Sounds";
  float silenceDb = -80;
  int clipCacheSize = 32;

  template <class V>
  void Fields(V& v) {
    v("seChannelCount", seChannelCount);
    v("masterVolume", masterVolume);
    v("bgmVolume", bgmVolume);
    v("seVolume", seVolume);
    v("assetRootPath", assetRootPath);
    v("silenceDb", silenceDb);
    v("clipCacheSize", clipCacheSize);
  }
  TW_FIELDS(SoundManager)

  SoundManager();
  ~SoundManager() override;

  static SoundManager* Instance;

  // How clips are loaded (tests give their own); the resources by default.
  Loader loader;
  // The player's sound switch, read every frame; none means on.
  std::function<bool()> soundEnabled;

  // Builds the channels and the cache on `device`, or on the system's device (opened here) when none.
  void ManualStart(AudioDevice* device = nullptr);
  void ManualUpdate(float deltaTime);
  // Driven as an engine root where the scene adds it as one.
  void Start() override {
    if (!clipManager) ManualStart();
  }
  void Update() override;

  int PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay,
             bool useNativeAudio) override;
  void StopSe(int channelIndex, float fadeDuration);
  void StopSe(const std::string& name, float fadeDuration);
  void SetSeVolume(int channelIndex, float volume);
  void SetSePitch(int channelIndex, float pitch);
  void StopAllLoopSe();
  void StopAllSe();
  void StopAll(bool immediately) override;

  void PlayBgm(const std::string& name, float volume, bool loop, float fadeOutDuration, float fadeInDuration,
               float overlapDuration, bool ignoreSame);
  void ReserveBgm(const std::string& name, float volume, bool loop, float fadeInDuration, bool ignoreSame);
  void StopBgm(float fadeDuration);
  bool BgmPlaying() const;
  bool BgmLooping() const;
  std::string BgmName() const;

  void Preload(const std::string& name, bool useNativeAudio);
  void Preload(const std::vector<std::string>& names, bool useNativeAudio);
  bool IsClipLoading(const std::string& name) const;
  bool IsAnyClipLoading(const std::vector<std::string>& names) const;
  void UnloadUnused();

  static float ToDecibel(float v);
  static float FromDecibel(float db);

  // Seconds of ManualUpdate time since start: the clock of the estimated end times.
  double Now() const { return now; }
  const std::vector<std::unique_ptr<Channel>>& SeChannels() const { return seChannels; }
  Channel& BgmChannel(int index) const { return *bgmChannels[index]; }
  int NextBgmChannelIndex() const { return nextBgmChannelIndex; }
  const ClipManager& Clips() const { return *clipManager; }
  AudioDevice* Device() const { return device; }

  void OnDestroy() override;

 private:
  void PlayBgmInternal(const std::string& name, float volume, bool loop, float fadeOutDuration,
                       float fadeInDuration, float overlapDuration, bool ignoreSame);
  Channel* CreateChannel(const std::string& name);
  // Tells a recording device when each channel began to sound, and at what level and pitch.
  void CueStarts();
  void Dispose(bool destroyChannelNodes);

  std::unique_ptr<AudioDevice> ownedDevice;
  AudioDevice* device = nullptr;
  std::vector<std::unique_ptr<Channel>> seChannels;
  std::vector<std::unique_ptr<Channel>> bgmChannels;
  std::vector<Node*> channelNodes;
  int nextBgmChannelIndex = 0;
  std::unique_ptr<ClipManager> clipManager;
  bool bgmReserved = false;
  double now = 0;
};

}  // namespace Velbo
