#pragma once
// The frame-time overlay: a smoothed frame rate, a spike-weighted one that long frames pull down
// hard, the screen, the density, the time towards the next interstitial and the quality, with a
// graph of the latest frame times.
#include <array>
#include <string>

namespace Velbo::HyperCasual {

class SystemService;

class FpsView {
 public:
  float spikePower = 8;
  float interpolation = 0.05f;

  void Show(SystemService* service);
  void Hide() { visible = false; }
  bool Visible() const { return visible; }
  // Every frame, shown or not.
  void ManualUpdate(float unscaledDeltaTime);
  std::string Text() const;
  void Draw() const;
  float FrameTime() const { return frameTime; }
  // The latest frame times in milliseconds, oldest first from `Head()`.
  const std::array<float, 120>& History() const { return history; }
  int Head() const { return head; }

 private:
  SystemService* systemService = nullptr;
  bool visible = false;
  float frameTime = 0;
  float frameTimePowered = 0;
  std::array<float, 120> history{};
  int head = 0;
};

}  // namespace Velbo::HyperCasual
