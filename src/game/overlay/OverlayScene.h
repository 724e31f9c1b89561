#pragma once
// The scene the between-level screens live in: a world of its own (its physics stepped while the
// level stands frozen), its own camera, and a background quad that shows the blurred level. It is
// loaded once and kept; a screen's contents are made in it for each showing.
#include <memory>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/Main.h"
#include "game/overlay/MultiPhysicsScene.h"
#include "game/overlay/OverlayContents.h"

class OverlayScene : public MultiPhysicsScene, public Main::IOverlayScene {
 public:
  // Distance of the background quad from the overlay camera.
  float backgroundDistance = 100;
  // The narrowest aspect (width / height) the screens are laid out for: on a narrower screen the
  // camera's vertical field of view widens so that it sees as far to the sides as at this aspect,
  // and the men and their buttons keep their places across the screen. 0 keeps the field of view.
  float narrowestAspect = 0;
  Camera* camera = nullptr;
  MeshRenderer* background = nullptr;

  template <class V>
  void Fields(V& v) {
    MultiPhysicsScene::Fields(v);
    v("backgroundDistance", backgroundDistance);
    v("narrowestAspect", narrowestAspect);
    v("camera", camera);
    v("background", background);
  }
  TW_FIELDS(OverlayScene)

  // Instantiates the template `name` as a scene of its own (with its own physics world) into
  // `holder` and answers its first top-level object that carries an OverlayScene, started and
  // deactivated; null (and holder emptied) when there is none.
  static OverlayScene* Load(const std::string& name, std::unique_ptr<Node>& holder);

  // What the screens need from the game: the driver's state and the pointer module that their
  // buttons join while shown.
  void Connect(Main* driver, Velbo::HyperCasual::MultiPointerInputModule* pointerModule) {
    main = driver;
    module = pointerModule;
  }

  void ManualStart() override;
  void OnFixedUpdate(float deltaTime) override;
  void Show(bool setToActiveScene);
  Co CoShow(OverlayContents* newContents, std::shared_ptr<Texture> backgroundTexture, SaveData& saveData,
            const LevelTable& levelTable, Velbo::HyperCasual::SystemService& systemService, int currentLevelIndex,
            bool budgeVisible);
  // The contents' frame update with the overlay camera and this scene.
  void ManualUpdate(float deltaTime, bool rewardedReady, Velbo::HyperCasual::PointerState& pointerState,
                    Velbo::HyperCasual::SystemService& systemService, SaveData& saveData, const LevelTable& levelTable);
  // Draws the contents' widgets into the frame's UI; called when the frame is drawn, so that a
  // screen opened or closed by a routine after the frame update shows its own widgets at once.
  void DrawContents();
  OverlayContents* Contents() const { return contents; }
  // The root the overlay camera draws (the scene, without the level).
  Node* SceneRoot() const { return GetNode() ? GetNode()->Root() : nullptr; }

  // --- Main::IOverlayScene ---
  bool HasContents() const override { return contents != nullptr; }
  void ManualFixedUpdate(float deltaTime) override { MultiPhysicsScene::ManualFixedUpdate(deltaTime); }
  void ManualUpdate(float deltaTime, Main& driver) override;
  Co CoShowOffer(std::shared_ptr<const Template> offer, std::string manName, float physicsTimeScale,
                 OfferResult& result) override;
  Co CoShowSettings(std::shared_ptr<const Template> settings, float physicsTimeScale,
                    SettingsResult& result) override;
  void DestroyContents() override;

 private:
  // Instantiates the screen's template under the scene; null (logged) when it has no T on top.
  template <class T>
  T* MakeContents(const Template& tpl);
  void FitBackground();
  // The vertical field of view that sees the default one's width at `narrowestAspect`.
  float FittedFieldOfView(float aspect) const;
  // The device can buzz and the game's variant uses it.
  bool VibrationSupported() const;
  // CoShow with the driver's backdrop, progress, table, service, level and badge.
  Co CoShowForDriver(OverlayContents* shown);

  OverlayContents* contents = nullptr;
  Vector3 cameraDefaultPosition;
  Quaternion cameraDefaultRotation;
  float cameraDefaultFieldOfView = 60;
  Main* main = nullptr;
  Velbo::HyperCasual::MultiPointerInputModule* module = nullptr;
  std::shared_ptr<Material> backgroundMaterial;
  // The contents have had a frame update since they were shown.
  bool contentsUpdated = false;
};
