#pragma once
// A pending load of an audio resource. The loaded asset is either an audio clip or, when the path
// holds something else, only the name of what it holds; nothing at all when the path is empty.
#include <memory>
#include <string>

class AudioClip;

class AudioLoadRequest {
 public:
  virtual ~AudioLoadRequest() = default;
  virtual bool IsDone() const { return done; }
  // True when the request yielded any asset (audio or not).
  bool HasAsset() const { return clip || !assetTypeName.empty(); }
  std::shared_ptr<AudioClip> Clip() const { return clip; }
  // Type name of the asset when it is not audio.
  const std::string& AssetTypeName() const { return assetTypeName; }
  // Releases the loaded asset.
  void Release() {
    clip.reset();
    assetTypeName.clear();
  }

  // Loads "path" (or "path.wav") from the resources.
  static std::shared_ptr<AudioLoadRequest> Start(const std::string& path);

  bool done = false;
  std::shared_ptr<AudioClip> clip;
  std::string assetTypeName;
};
