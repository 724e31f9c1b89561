#pragma once
// The game's scene: the driver (Main) and the system service as the loop's roots, the light and
// fog, the camera on its physical rig, and the pointer pipeline whose full-screen hits reach Main.
#include <memory>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/Node.h"
#include "game/Autopilot.h"

class Main;
class OverlayScene;
class Renderer;
namespace Velbo {
class PhysicCameraController;
class SoundManager;
namespace HyperCasual {
class MultiPointerInputModule;
class SystemService;
}  // namespace HyperCasual
}  // namespace Velbo

class GameScene {
 public:
  GameScene(Application& app, int screenWidth, int screenHeight);
  ~GameScene();

  // The autopilot's turn (when it is on), then the hit test of the frame's pointers; call after the
  // frame's input has been fed.
  void PollInput();
  // Set to let the autopilot play the game's own levels.
  std::optional<Autopilot> autopilot;

  // Why the game cannot go on: its start-up stopped, or its level loop found nothing playable;
  // empty while it plays.
  std::string StopReason() const;

  // Draws the frame: a requested capture of the level for the blurred backdrop, then the overlay
  // screen with its widgets while one is shown, else the level through the main camera with the
  // play screen's widgets.
  void Render(Renderer& renderer, int width, int height);

  Node* Root() const { return root.get(); }
  // The overlay scene, once a screen has asked for it (null before and when it cannot be loaded).
  OverlayScene* Overlay() const { return overlay; }
  Main& GetMain() const { return *main; }
  Velbo::PhysicCameraController& Rig() const { return *rig; }

 private:
  Application& app;
  std::unique_ptr<Node> root;
  Main* main = nullptr;
  Velbo::HyperCasual::SystemService* service = nullptr;
  Velbo::SoundManager* sound = nullptr;
  Velbo::HyperCasual::MultiPointerInputModule* module = nullptr;
  Velbo::PhysicCameraController* rig = nullptr;
  // The overlay scene's own tree (a world of its own, apart from the level's).
  std::unique_ptr<Node> overlayRoot;
  OverlayScene* overlay = nullptr;
  int width = 0;
  int height = 0;
};
