/*
 * Supplies the shared parts of an overlay screen: a default loop that ends at once, an effect
 * sound with a buzz, and the record of fingers held since before the first frame.
 */
#include "game/overlay/OverlayContents.h"

Co OverlayContents::CoShow(SaveData&, const LevelTable&, SystemService&, int, Camera&, OverlayScene&, bool) {
  co_return;
}

void OverlayContents::ManualStart(bool supported, bool) { vibrationSupported = supported; }

void OverlayContents::PlaySe(SystemService& systemService, const std::string& name, float volume) {
  if (Velbo::ISoundManager* sound = systemService.SoundManager()) sound->PlaySe(name, volume, false, true, 1, 0, false);
  if (vibrationSupported) systemService.VibrateWeak();
}

void OverlayContents::TakeHeldPointers(const PointerState& pointerState) {
  if (heldPointersTaken) return;
  heldPointersTaken = true;
  for (const auto& pointer : pointerState.GetPointers())
    if (pointer.Down()) heldPointers.insert(pointer.Id());
}

bool OverlayContents::FromBefore(const Velbo::HyperCasual::IPointer& pointer) {
  if (!heldPointers.count(pointer.Id())) return false;
  // Forgotten on release, yet this call still answers true: the release itself is ignored, while a
  // later press with the same id counts.
  if (!pointer.Down()) heldPointers.erase(pointer.Id());
  return true;
}
