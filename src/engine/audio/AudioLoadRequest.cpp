#include "engine/audio/AudioLoadRequest.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"

std::shared_ptr<AudioLoadRequest> AudioLoadRequest::Start(const std::string& path) {
  auto request = std::make_shared<AudioLoadRequest>();
  // The clips are small, so they are decoded at once; the caller still polls IsDone, as it would
  // for a load on another thread.
  std::filesystem::path file = Resources::Resolve(path, {".wav", ""});
  if (!file.empty()) {
    std::string error;
    request->clip = AudioClip::LoadWav(file, &error);
    if (!request->clip) {
      Log::Warning("Audio: " + file.filename().string() + ": " + error);
      request->assetTypeName = "UnreadableFile";
    }
  }
  request->done = true;
  return request;
}
