#pragma once
// The settings and shop screen: every unveiled man stands in a row (tap an owned one to use him;
// drag the row, which runs on with inertia and bounces at its ends), locked men and colouring
// carry buy buttons (money or a rewarded advertisement), unveiled items are listed as rows to
// buy, and the screen holds the level selection, the money display and the vibration switch. A
// tap on empty space closes it.
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "engine/render/Material.h"
#include "framework/PidSettings.h"
#include "framework/ui/BuyButton.h"
#include "framework/ui/VibrationToggleButton.h"
#include "game/men/Man.h"
#include "game/overlay/BuyableItem.h"
#include "game/overlay/ColoringButton.h"
#include "game/overlay/DummyLevel.h"
#include "game/overlay/SettingsScene.h"
#include "game/overlay/SphereColorPicker.h"
#include "game/ui/LevelIndexView.h"
#include "game/ui/LevelSelection.h"
#include "game/ui/MoneyView.h"

class ManPart;

class SettingsScene18 : public SettingsScene, public Velbo::HyperCasual::BuyButton::IReceiver {
 public:
  using BuyButton = Velbo::HyperCasual::BuyButton;

  float manInterval = 1;
  float firstManX = 4;
  float dragAccel = 4;
  float dragDumpUp = 1;
  float dragDumpDown = 16;
  float dragBounciness = 0.5f;
  float tapForce = 32;
  float cameraSpeedToColoring = 8;
  Vector3 buttonOffset;
  Velbo::PidSettings fixPid;
  SphereColorPicker* colorPicker = nullptr;
  // What men not owned yet wear, matched to their own materials by name: one for every material
  // a man has (skin, cut face, face, looks and gear), so that a locked man is a plain silhouette.
  std::vector<Material> lockedManMaterials;

  template <class V>
  void Fields(V& v) {
    v("manInterval", manInterval);
    v("firstManX", firstManX);
    v("dragAccel", dragAccel);
    v("dragDumpUp", dragDumpUp);
    v("dragDumpDown", dragDumpDown);
    v("dragBounciness", dragBounciness);
    v("tapForce", tapForce);
    v("cameraSpeedToColoring", cameraSpeedToColoring);
    v("buttonOffset", buttonOffset);
    v("fixPid", fixPid);
    v("colorPicker", colorPicker);
    v("lockedManMaterials", lockedManMaterials);
  }
  TW_FIELDS(SettingsScene18)

  struct Item {
    Man* man = nullptr;
    std::unique_ptr<BuyButton> button;
    std::unique_ptr<ColoringButton> coloringButton;
    std::string manName;
    // How much of the buttons is drawn: they fade out as they near the screen's side edges.
    float buttonAlpha = 1;
    float coloringButtonAlpha = 1;
  };

  LevelIndexView levelIndexView;
  LevelSelection levelSelection;
  MoneyView moneyView;
  Velbo::HyperCasual::VibrationToggleButton vibrationToggleButton;

  SettingsScene18();
  ~SettingsScene18() override;

  std::string SelectedManName() const override { return selectedManName; }
  int SelectedLevelIndex() const override { return levelSelection.LevelIndex(); }
  void ManualStart(bool vibrationSupported, bool vibrationEnabled) override;
  Co CoShow(SaveData& saveData, const LevelTable& levelTable, SystemService& systemService, int currentLevelIndex,
            Camera& camera, OverlayScene& scene, bool budgeVisible) override;
  void ManualFixedUpdate(float deltaTime) override;
  void ManualUpdate(float deltaTime, bool rewardedReady, PointerState& pointerState, SystemService& systemService,
                    SaveData& saveData, const LevelTable& levelTable, Camera& camera, OverlayScene& scene) override;
  void Draw(Velbo::UiPainter& painter) override;
  void PrepareWidgets(bool rewardedReady, Camera& camera) override { UpdateWidgets(0, rewardedReady, camera); }
  void AttachWidgets(PointerModule& module) override;
  void DetachWidgets(PointerModule& module) override;

  void OnBuyButtonBeginDrag(const BuyButton::PointerEvent&) override {}
  void OnBuyButtonEndDrag(const BuyButton::PointerEvent&) override {}
  void OnBuyButtonClick(BuyButton& button) override { clickedButton = &button; }

  // --- state, for tests ---
  const std::vector<Item>& Items() const { return items; }
  // The locked men's materials as the men share them.
  const Man::Materials& LockedMaterials() const { return lockedMaterials; }
  const std::vector<std::unique_ptr<BuyableItem>>& BuyableItems() const { return buyableItems; }
  bool Ended() const { return end; }
  // The item being coloured, -1 for none.
  int ColoringIndex() const { return coloringIndex; }
  // The colouring button of an item: starts colouring him, confirms it when he is being coloured,
  // and moves it from another man to him.
  void OnClickColoring(int index, SaveData& saveData);
  float CameraVelocityX() const { return cameraVelocityX; }
  // The camera's x range of the row drag.
  float MinCameraX() const;
  float MaxCameraX() const;
  // How much of a button with this pixel rectangle is drawn on a screen `width` pixels wide: all
  // of it away from the side edges, fading out over the last tenth of its width before it meets
  // one, so that no button is ever drawn cut.
  static float EdgeAlpha(const Velbo::UiLayout::Rect& rect, float width);
  // The highest screen point (pixels up from the bottom) of what the node and its children draw,
  // and the lowest of a sphere's outline seen by a camera in front of it (towards -z).
  static float HighestOnScreen(const Node& node, const Camera& camera);
  static float LowestOnScreen(Vector3 center, float radius, const Camera& camera);
  // One frame of the row drag: inertia, damping and the bounce at the ends.
  void UpdateRowDrag(float deltaTime, bool pointerDown, float pointerDeltaX, Camera& camera);

 private:
  void InitializeForShow(SaveData& saveData, const LevelTable& levelTable, int currentLevelIndex, Camera& camera,
                         bool budgeVisible);
  std::unique_ptr<BuyButton> MakeButton(int id, double price, bool buyable);
  void DestroyButton(std::unique_ptr<BuyButton>& button);
  void PlaceMan(Man& man, int index);
  Co CoUnlockItem(SaveData& saveData, const LevelTable& levelTable, SystemService& systemService);
  Co CoUnlockMan(SaveData& saveData, const LevelTable& levelTable, SystemService& systemService);
  // Runs a rewarded advertisement for the button; `received` tells whether it paid.
  Co CoWatchRewarded(BuyButton& button, SystemService& systemService, bool& received);
  // The man buttons' next prices, and whether the money left still covers the item rows'.
  void RefreshManButtons(SaveData& saveData, const LevelTable& levelTable);
  // The item rows' and the men's buttons: their frame update and their places on the men.
  void UpdateWidgets(float deltaTime, bool rewardedReady, Camera& camera);
  void HandlePointers(PointerState& pointerState, SystemService& systemService, SaveData& saveData, Camera& camera,
                      OverlayScene& scene);
  void TrySelectMan(ManPart& part, Man& man, SaveData& saveData, SystemService& systemService, Vector3 hitPoint);
  Item* FindItem(const Man* man);
  void CreateColoringButton(int index);
  void CancelColoring(SaveData& saveData);
  void StoreColoring(SaveData& saveData);
  void UpdateColoring(float deltaTime, PointerState& pointerState, Camera& camera);
  // Shows the picker at the coloured man (his position plus the picker's place in the template,
  // raised as far as the camera needs to see a tall man's head below it), or parks it hidden at
  // the screen's origin.
  void PlacePicker(const Man* coloured);

  std::vector<Item> items;
  Man::Materials lockedMaterials;
  std::string selectedManName;
  bool end = false;
  float cameraVelocityX = 0;
  BuyButton* clickedButton = nullptr;
  std::map<int, Node*> raycasts;
  bool tapForceEnabled = false;
  std::vector<std::unique_ptr<BuyableItem>> buyableItems;
  float cameraEdgeOffset = -0.5f;
  int coloringIndex = -1;
  Vector3 colorPickerOffset;
  bool levelWidgetsAway = false;
  // Where the sphere's colour is read, in window pixels from the top-left, and the mark's size.
  Vector2 pickerMark;
  float pickerMarkRadius = 0;
  int currentLevel = 0;
  // The overlay camera of the showing.
  Camera* shownCamera = nullptr;
  // The level selection's choice when its click was last played.
  int heardLevelIndex = 0;
  DummyLevel dummyLevel;
  PointerModule* module = nullptr;
  std::mt19937 random{std::random_device{}()};
};
