/*
 * Plays effects on a pool of channels and music on a pair that takes turns, with clips loaded on
 * demand and kept in a recency-ordered cache. A play request loads or finds a clip, picks a
 * channel and hands both over; the channel counts itself as a user of the clip until it stops,
 * which protects the clip from eviction. ManualStart must run first, and ManualUpdate then
 * advances the device, loading, fades and queued music. Levels are in decibels, so clip, group and
 * master volumes are added.
 */
#include "framework/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioLoadRequest.h"

namespace Velbo {

SoundManager* SoundManager::Instance = nullptr;

// ---------------------------------------------------------------- Clip

SoundManager::Clip::Clip(std::string name, std::shared_ptr<AudioLoadRequest> request, bool useNative)
    : loadRequest(std::move(request)), useNativeAudio(useNative), Name(std::move(name)) {}

float SoundManager::Clip::Length() const { return audioClip ? audioClip->Length() : 0; }

// Polls the load request. A missing asset or one of another type leaves a message in Exception,
// and RequestPlay refuses such a clip.
void SoundManager::Clip::Update() {
  if (!Loading() || !loadRequest || !loadRequest->IsDone()) return;
  if (!loadRequest->HasAsset()) {
    Exception = "can't load asset name=" + Name;
  } else if (!loadRequest->Clip()) {
    Exception = "the asset is not AudioClip type=" + loadRequest->AssetTypeName();
  } else {
    audioClip = loadRequest->Clip();
    return;
  }
  Log::Error(Exception);
}

// Only a finished request is released explicitly; an unfinished one is just let go.
void SoundManager::Clip::Dispose() {
  if (loadRequest && loadRequest->IsDone()) loadRequest->Release();
  loadRequest.reset();
  audioClip.reset();
}

// ---------------------------------------------------------------- ClipManager

SoundManager::ClipManager::ClipManager(const std::string& assetRootPath, int cacheSize_, Loader loader_)
    : cacheSize(cacheSize_), rootPath(assetRootPath.empty() ? "" : assetRootPath + "/"), loader(std::move(loader_)) {}

// Disposes clips whatever their reference count, so channels have to be gone by now.
SoundManager::ClipManager::~ClipManager() {
  for (auto& clip : rankedClips) clip->Dispose();
}

SoundManager::Clip* SoundManager::ClipManager::Load(const std::string& name, bool useNativeAudio) {
  if (auto it = clips.find(name); it != clips.end()) {
    // Moves the clip to the front as most recently used. Splicing keeps list iterators valid, so
    // the map entry needs no update. The clip keeps the native audio setting of its first load.
    rankedClips.splice(rankedClips.begin(), rankedClips, it->second);
    return it->second->get();
  }
  rankedClips.push_front(std::make_unique<Clip>(name, loader(rootPath + name), useNativeAudio));
  clips[name] = rankedClips.begin();
  return rankedClips.front().get();
}

SoundManager::Clip* SoundManager::ClipManager::Find(const std::string& name) const {
  auto it = clips.find(name);
  return it == clips.end() ? nullptr : it->second->get();
}

void SoundManager::ClipManager::Update() {
  for (auto& clip : rankedClips) clip->Update();
  auto it = rankedClips.end();
  // Evicts from the least recently used end until the count fits. Clips in use or loading are
  // passed over, so the cache may stay above its size. With size 2, order A B C D and D playing, C
  // and B go.
  while (it != rankedClips.begin() && (int)clips.size() > cacheSize) {
    --it;
    Clip& clip = **it;
    if (clip.referenceCount <= 0 && !clip.Loading()) {
      // Erasing invalidates the iterator, so its successor is taken first; the next step back then
      // reaches the clip before the erased one.
      auto next = std::next(it);
      Unload(it);
      it = next;
    }
  }
}

// Ignores the cache size: each clip that is neither referenced nor loading goes.
void SoundManager::ClipManager::UnloadUnused() {
  for (auto it = rankedClips.begin(); it != rankedClips.end();) {
    auto next = std::next(it);
    if (!(*it)->Referenced() && !(*it)->Loading()) Unload(it);
    it = next;
  }
}

void SoundManager::ClipManager::Unload(std::list<std::unique_ptr<Clip>>::iterator it) {
  // The map entry goes first because its key is read from the clip, which the list erase destroys.
  clips.erase((*it)->Name);
  (*it)->Dispose();
  rankedClips.erase(it);
}

std::vector<std::string> SoundManager::ClipManager::RankedNames() const {
  std::vector<std::string> names;
  for (auto& clip : rankedClips) names.push_back(clip->Name);
  return names;
}

// ---------------------------------------------------------------- Channel

SoundManager::Channel::Channel(Node* node_) : source(std::make_unique<AudioSource>()), node(node_) {}

SoundManager::Channel::~Channel() { StopImmediately(); }

void SoundManager::Channel::ApplyVolume(float modifier) { source->SetVolume(FromDecibel(fadedVolume + modifier)); }

void SoundManager::Channel::RequestPlay(Clip* newClip, float baseVolume, float modifier, bool loop, float pitch,
                                        float delay_, float fadeDuration, bool startWithPaused, float silenceDb,
                                        double now) {
  // Returning before the stop leaves the channel's present sound untouched when the new clip has
  // failed.
  if (!newClip->Exception.empty()) return;
  StopImmediately();
  BaseVolume = Volume = baseVolume;
  source->SetLoop(loop);
  source->SetPitch(pitch);
  clip = newClip;
  ++clip->referenceCount;
  playRequested = true;
  if (fadeDuration == 0) {
    fadeSpeed = 0;
    fadedVolume = baseVolume;
  } else {
    fadeSpeed = (baseVolume - silenceDb) / fadeDuration;
    fadedVolume = silenceDb;
  }
  ApplyVolume(modifier);
  delay = delay_;
  paused = startWithPaused;
  // A step of zero time starts a loaded, undelayed and unpaused clip at once instead of at the
  // next update.
  Update(0, modifier, silenceDb);
  // PlaySe uses this to choose which effect to replace; EndOfTime exempts loops from that choice.
  EstimatedEndTime = loop ? EndOfTime : now + clip->Length();
}

void SoundManager::Channel::Update(float deltaTime, float modifier, float silenceDb) {
  if (paused) return;
  if (playRequested) {
    // The delay is tested as it was before this step: 0.01 s left with a 0.02 s step starts the
    // clip one update later. A clip still loading keeps the request pending.
    float remembered = delay;
    delay -= deltaTime;
    if (!(remembered > 0) && !clip->Loading()) {
      playRequested = false;
      if (clip->audioClip) {
        source->SetClip(clip->audioClip);
        Playing = startedNow = source->Play();
      }
      // A failed clip, or a source with no device behind it, frees the channel and its clip.
      if (!Playing) StopImmediately();
    }
  }
  if (!Playing) return;
  // An infinite speed (a fade of 0 s) would give no number with a step of 0: it waits for a step.
  if (fadeSpeed != 0 && deltaTime > 0) {
    fadedVolume = std::clamp(fadedVolume + fadeSpeed * deltaTime, silenceDb, 0.0f);
    // A fade-out that reaches silence frees the channel, and its clip with it.
    if (fadeSpeed < 0 && fadedVolume <= silenceDb) {
      StopImmediately();
      return;
    }
  }
  if (source->IsPlaying()) {
    float volume = fadedVolume + modifier;
    // Touches the source only when the level really changed, whether by a fade, a new modifier or
    // SetSeVolume.
    if (volume != Volume) {
      Volume = volume;
      ApplyVolume(modifier);
    }
    // Remembers that playback has moved. Until then a source that is not playing may simply not
    // have begun, so it frees the channel only if it reports itself finished.
    if (source->Time() != 0) actuallyStarted = true;
  } else if (actuallyStarted || source->Finished()) {
    StopImmediately();
  }
}

void SoundManager::Channel::StopImmediately() {
  source->Stop();
  // Clearing the pointer together with the count makes repeated stops harmless: the reference is
  // given back once.
  if (clip) {
    --clip->referenceCount;
    clip = nullptr;
  }
  playRequested = false;
  actuallyStarted = false;
  Playing = false;
}

// Only sets the speed; the fade itself runs in later updates, once the channel is playing and not
// paused.
void SoundManager::Channel::Stop(float fadeDuration, float silenceDb) {
  fadeSpeed = FadeOutSpeed(BaseVolume, fadeDuration, silenceDb);
}

float SoundManager::Channel::FadeOutSpeed(float from, float fadeDuration, float silenceDb) {
  // A fade of 0 s silences at the next step, also from a level already at silence (0 / 0).
  if (fadeDuration == 0) return -std::numeric_limits<float>::infinity();
  // Decibels per second, negative for a fade-out: from 0 to -80 in 0.5 s is -160. Stop passes the
  // base level, so a sound already partly faded gets there sooner.
  return (silenceDb - from) / fadeDuration;
}

// ---------------------------------------------------------------- SoundManager

SoundManager::SoundManager() : loader(&AudioLoadRequest::Start) {}

SoundManager::~SoundManager() { Dispose(false); }

// The channels' scene objects go with the manager's own when that is being destroyed.
void SoundManager::OnDestroy() { Dispose(!GetNode() || !GetNode()->IsDestroyPending()); }

void SoundManager::Dispose(bool destroyChannelNodes) {
  // Channels give back their clip references before the cache releases the clips, and both go
  // before the device they live on.
  seChannels.clear();
  bgmChannels.clear();
  if (destroyChannelNodes)
    for (Node* child : channelNodes) Node::Destroy(child);
  channelNodes.clear();
  clipManager.reset();
  // Leaves the pointer alone if another manager has registered since.
  if (Instance == this) Instance = nullptr;
}

// The caller takes ownership of the channel. Without a scene node the channel gets none either.
SoundManager::Channel* SoundManager::CreateChannel(const std::string& name) {
  Node* child = nullptr;
  if (GetNode()) {
    child = GetNode()->AddChild(name);
    channelNodes.push_back(child);
  }
  return new Channel(child);
}

// A device passed in is only borrowed; otherwise one is opened and owned. Meant to run once, as
// each call appends channels.
void SoundManager::ManualStart(AudioDevice* device_) {
  if (device_) {
    device = device_;
  } else {
    ownedDevice = AudioDevice::Open();
    device = ownedDevice.get();
  }
  bgmChannels.emplace_back(CreateChannel("BgmChannel0"));
  bgmChannels.emplace_back(CreateChannel("BgmChannel1"));
  for (int i = 0; i < seChannelCount; ++i) seChannels.emplace_back(CreateChannel("SeChannel" + std::to_string(i)));
  clipManager = std::make_unique<ClipManager>(assetRootPath, clipCacheSize, loader);
  Instance = this;
}

void SoundManager::Update() { ManualUpdate(Time::UnscaledDeltaTime()); }

void SoundManager::ManualUpdate(float deltaTime) {
  if (!clipManager) return;
  now += deltaTime;
  if (device) {
    // Muting only zeroes the master gain, so channels keep advancing and sound returns in place.
    // With no callback set, sound is on.
    device->SetMasterGain(!soundEnabled || soundEnabled() ? 1.0f : 0.0f);
    device->Update(deltaTime);
  }
  // Clips update before channels so that a load finished now can start in this same update.
  clipManager->Update();
  for (auto& channel : seChannels) channel->Update(deltaTime, masterVolume + seVolume, silenceDb);
  for (auto& channel : bgmChannels) channel->Update(deltaTime, masterVolume + bgmVolume, silenceDb);
  // After the swap in PlayBgmInternal the next index names the older track. Once its channel is
  // idle the reserved one is released, and it starts with the following update.
  if (bgmReserved && !bgmChannels[nextBgmChannelIndex]->Busy()) {
    bgmChannels[1 - nextBgmChannelIndex]->paused = false;
    bgmReserved = false;
  }
  CueStarts();
}

void SoundManager::CueStarts() {
  auto cue = [this](Channel& channel, float modifier, const std::string& group) {
    // The flag is cleared on reading, so each start is cued once. PlaySe also calls this, so an
    // immediate start is cued without waiting for the next update.
    if (!channel.startedNow) return;
    channel.startedNow = false;
    if (device && channel.clip)
      device->Cue(channel.clip->Name + "\t" + std::to_string(channel.fadedVolume + modifier) + "\t" +
                  std::to_string(channel.source->Pitch()) + "\t" + group);
  };
  for (auto& channel : seChannels) cue(*channel, masterVolume + seVolume, "se");
  for (auto& channel : bgmChannels) cue(*channel, masterVolume + bgmVolume, "bgm");
}

int SoundManager::PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay,
                         bool useNativeAudio) {
  // A request at or below silence is dropped before it costs a load or a channel.
  if (!clipManager || masterVolume + seVolume + volume <= silenceDb) return InvalidChannel;
  int same = -1, freeIndex = -1, earliest = -1;
  for (int i = 0; i < (int)seChannels.size(); ++i) {
    Channel& channel = *seChannels[i];
    if (channel.Busy()) {
      if (stopSame && channel.clip && channel.clip->Name == name) {
        channel.StopImmediately();
        same = i;
        break;
      }
      if (channel.EstimatedEndTime != EndOfTime &&
          (earliest < 0 || channel.EstimatedEndTime < seChannels[earliest]->EstimatedEndTime))
        earliest = i;
    } else if (freeIndex < 0) {
      freeIndex = i;
    }
  }
  // Preference order: the channel just stopped for the same name, the first free one, then the one
  // expected to end soonest. If every channel is busy with loops, nothing starts.
  int chosen = same >= 0 ? same : freeIndex >= 0 ? freeIndex : earliest;
  if (chosen < 0) return InvalidChannel;
  Clip* clip = clipManager->Load(name, useNativeAudio);
  seChannels[chosen]->RequestPlay(clip, volume, seVolume + masterVolume, loop, pitch, delay, 0, false, silenceDb, now);
  CueStarts();
  return chosen;
}

void SoundManager::StopSe(int channelIndex, float fadeDuration) {
  // The range check also covers InvalidChannel, so a result of PlaySe can be passed on unchecked.
  if (channelIndex >= 0 && channelIndex < (int)seChannels.size()) seChannels[channelIndex]->Stop(fadeDuration, silenceDb);
}

void SoundManager::StopSe(const std::string& name, float fadeDuration) {
  for (auto& channel : seChannels)
    if (channel->clip && channel->clip->Name == name) channel->Stop(fadeDuration, silenceDb);
}

void SoundManager::SetSeVolume(int channelIndex, float volume) {
  if (channelIndex < 0 || channelIndex >= (int)seChannels.size()) return;
  // Heard from the next update, which notices the changed level. BaseVolume stays, so a later
  // fade-out is still timed from the original level.
  seChannels[channelIndex]->fadedVolume = volume;
}

void SoundManager::SetSePitch(int channelIndex, float pitch) {
  if (channelIndex >= 0 && channelIndex < (int)seChannels.size()) seChannels[channelIndex]->source->SetPitch(pitch);
}

void SoundManager::StopAllLoopSe() {
  for (auto& channel : seChannels)
    if (channel->Looping()) channel->StopImmediately();
}

void SoundManager::StopAllSe() {
  for (auto& channel : seChannels) channel->StopImmediately();
}

void SoundManager::StopAll(bool immediately) {
  StopBgm(immediately ? 0 : 0.5f);
  StopAllSe();
}

void SoundManager::PlayBgm(const std::string& name, float volume, bool loop, float fadeOutDuration,
                           float fadeInDuration, float overlapDuration, bool ignoreSame) {
  if (masterVolume + bgmVolume + volume <= silenceDb) return;
  PlayBgmInternal(name, volume, loop, fadeOutDuration, fadeInDuration, overlapDuration, ignoreSame);
}

void SoundManager::ReserveBgm(const std::string& name, float volume, bool loop, float fadeInDuration,
                              bool ignoreSame) {
  PlayBgm(name, volume, loop, 0, fadeInDuration, OverlapDurationUntilEnd, ignoreSame);
}

// Bypasses PlayBgm because its loudness check could otherwise swallow the stop; the empty name
// means no new track.
void SoundManager::StopBgm(float fadeDuration) { PlayBgmInternal("", 0, false, fadeDuration, 0, 0, false); }

void SoundManager::PlayBgmInternal(const std::string& name, float volume, bool loop, float fadeOutDuration,
                                   float fadeInDuration, float overlapDuration, bool ignoreSame) {
  if (!clipManager) return;
  // The two channels alternate: the next index says where a new track goes, and the other one
  // holds the latest.
  Channel& current = *bgmChannels[1 - nextBgmChannelIndex];
  if (ignoreSame && !name.empty() && current.clip && current.clip->Name == name) return;
  if (overlapDuration == OverlapDurationUntilEnd) {
    // A reserved track is set up paused, and the current one is left to play out without a fade.
    bgmReserved = true;
    overlapDuration = 0;
    fadeOutDuration = 0;
  } else {
    bgmReserved = false;
    if (current.Busy()) {
      current.fadeSpeed = Channel::FadeOutSpeed(current.BaseVolume, fadeOutDuration, silenceDb);
    } else {
      fadeOutDuration = 0;
      // With nothing playing there is nothing to overlap, so a positive overlap is dropped. A
      // negative one survives as a pause: -1 delays the start by 1 s.
      overlapDuration = std::min(overlapDuration, 0.0f);
    }
  }
  if (!name.empty()) {
    Clip* clip = clipManager->Load(name, false);
    bgmChannels[nextBgmChannelIndex]->RequestPlay(clip, volume, bgmVolume + masterVolume, loop, 1,
                                                  fadeOutDuration - overlapDuration, fadeInDuration, bgmReserved,
                                                  silenceDb, now);
  }
  // Swaps even when only stopping, so the fading track no longer counts as current for BgmName or
  // ignoreSame.
  nextBgmChannelIndex = 1 - nextBgmChannelIndex;
}

bool SoundManager::BgmPlaying() const {
  return bgmChannels.size() == 2 && (bgmChannels[0]->Playing || bgmChannels[1]->Playing);
}

bool SoundManager::BgmLooping() const {
  if (bgmChannels.size() != 2) return false;
  const Channel& current = *bgmChannels[1 - nextBgmChannelIndex];
  return current.Playing && current.Looping();
}

std::string SoundManager::BgmName() const {
  return bgmChannels.size() == 2 ? bgmChannels[1 - nextBgmChannelIndex]->ClipName() : std::string();
}

void SoundManager::Preload(const std::string& name, bool useNativeAudio) {
  // Preloading takes no reference, so an unplayed clip can still be evicted when the cache is over
  // its size.
  if (clipManager) clipManager->Load(name, useNativeAudio);
}

void SoundManager::Preload(const std::vector<std::string>& names, bool useNativeAudio) {
  for (auto& name : names) Preload(name, useNativeAudio);
}

bool SoundManager::IsClipLoading(const std::string& name) const {
  // A name not in the cache counts as not loading, so false does not mean the clip is ready.
  const Clip* clip = clipManager ? clipManager->Find(name) : nullptr;
  return clip && clip->Loading();
}

bool SoundManager::IsAnyClipLoading(const std::vector<std::string>& names) const {
  return std::any_of(names.begin(), names.end(), [this](const std::string& n) { return IsClipLoading(n); });
}

void SoundManager::UnloadUnused() {
  if (clipManager) clipManager->UnloadUnused();
}

// Zero and negative gains have no logarithm and map to the lowest finite float.
float SoundManager::ToDecibel(float v) { return v > 0 ? 20 * std::log10(v) : -FLT_MAX; }

// Amplitude scale: -20 dB gives 0.1 and 0 dB gives 1.
float SoundManager::FromDecibel(float db) { return std::pow(10.0f, db / 20); }

}  // namespace Velbo

TW_REGISTER_COMPONENT(Velbo::SoundManager)
