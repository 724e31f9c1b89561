#pragma once
// Base of the offer screen: one man is offered after a level; the driver reads whether the
// player took him.
#include "game/overlay/OverlayContents.h"

class OfferScene : public OverlayContents {
 public:
  using OverlayContents::ManualStart;
  virtual bool Accepted() const = 0;
  virtual void ManualStart(const std::string& manName, bool vibrationSupported, bool vibrationEnabled) = 0;
};
