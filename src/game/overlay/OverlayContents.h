#pragma once
// Base of a screen shown in the overlay scene (the offer, the settings and shop): made from a
// template for one showing, driven by the overlay while shown, and destroyed afterwards.
#include <set>
#include <string>

#include "engine/Co.h"
#include "engine/Component.h"
#include "engine/render/Camera.h"
#include "framework/SystemService.h"
#include "framework/input/MultiPointerInputModule.h"
#include "framework/input/PointerState.h"
#include "framework/ui/UiPainter.h"
#include "game/LevelTable.h"
#include "game/SaveData.h"

class OverlayScene;

class OverlayContents : public Component {
 public:
  using SystemService = Velbo::HyperCasual::SystemService;
  using PointerState = Velbo::HyperCasual::PointerState;
  using PointerModule = Velbo::HyperCasual::MultiPointerInputModule;

  // The screen's own loop; it ends when the player closes the screen.
  virtual Co CoShow(SaveData& saveData, const LevelTable& levelTable, SystemService& systemService,
                    int currentLevelIndex, Camera& camera, OverlayScene& scene, bool budgeVisible);
  virtual void ManualStart(bool vibrationSupported, bool vibrationEnabled);
  virtual void ManualFixedUpdate(float /*deltaTime*/) {}
  virtual void ManualUpdate(float /*deltaTime*/, bool /*rewardedReady*/, PointerState& /*pointerState*/,
                            SystemService& /*systemService*/, SaveData& /*saveData*/,
                            const LevelTable& /*levelTable*/, Camera& /*camera*/, OverlayScene& /*scene*/) {}
  // The screen's widgets: drawn after each frame update, their buttons lent to the pointer module
  // for the showing so that their taps come before the full-screen receiver.
  virtual void Draw(Velbo::UiPainter& /*painter*/) {}
  // Brings the widgets up to date without time passing (placed on their men, faced for the
  // rewarded advertisement's state), for a frame drawn before the screen's first frame update.
  virtual void PrepareWidgets(bool /*rewardedReady*/, Camera& /*camera*/) {}
  virtual void AttachWidgets(PointerModule& /*module*/) {}
  virtual void DetachWidgets(PointerModule& /*module*/) {}

  // A screen's effect sound, with a weak buzz where the device can give one.
  void PlaySe(SystemService& systemService, const std::string& name, float volume);

 protected:
  // Pointers that were already down when the screen had its first frame (a finger held on through
  // a level's end into the screen that follows) press nothing here: their release is no tap. Call
  // at the start of each frame update; `FromBefore` then tells such a pointer, until it is lifted.
  void TakeHeldPointers(const PointerState& pointerState);
  bool FromBefore(const Velbo::HyperCasual::IPointer& pointer);

  bool vibrationSupported = false;

 private:
  bool heldPointersTaken = false;
  std::set<int> heldPointers;
};
