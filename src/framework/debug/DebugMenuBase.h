#pragma once
// The developer's menu opened by the secret tap sequence: version, build, rendering resolution,
// the player's A/B test groups and a frame-time graph; switches for the frame-time overlay and
// the level-move buttons, and the advertisement SDK's debugging screens.
#include <string>

namespace Velbo::HyperCasual {
class SystemService;
}

namespace Velbo {

class DebugMenuBase {
 public:
  void ManualStart(HyperCasual::SystemService* systemService);
  void Show();
  void Hide() { visible = false; }
  bool Visible() const { return visible; }
  // Every frame while the menu exists: the resolution text is refreshed every 64th frame.
  void ManualUpdate(long frameCount);
  void Draw();

  std::string VersionsText() const { return versionsText; }
  std::string ResolutionText() const { return resolutionText; }
  std::string TestGroupText() const { return testGroupText; }
  bool FpsToggle() const { return fpsToggle; }
  bool LevelMoveToggle() const { return lvMoveToggle; }
  void SetFpsToggle(bool on);
  void SetLevelMoveToggle(bool on);

 private:
  void RefreshResolution();

  HyperCasual::SystemService* systemService = nullptr;
  bool visible = false;
  bool fpsToggle = false;
  bool lvMoveToggle = false;
  std::string versionsText;
  std::string resolutionText;
  std::string testGroupText;
};

}  // namespace Velbo
