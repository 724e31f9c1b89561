#pragma once
// Base of the settings and shop screen; the driver reads the man and the level chosen there and
// whether the screen changed the save data.
#include "game/overlay/OverlayContents.h"

class SettingsScene : public OverlayContents {
 public:
  // A man the player chose to use, or empty.
  virtual std::string SelectedManName() const = 0;
  virtual int SelectedLevelIndex() const = 0;
  bool SaveDataDirty() const { return saveDataDirty; }

 protected:
  bool saveDataDirty = false;
};
