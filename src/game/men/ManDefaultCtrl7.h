#pragma once
// The ground-score walker without an assisting thrust: his legs alone carry him, and a thigh that
// touches the ground makes both feet reach straight down under the body to stand him up again.
#include "game/men/ManDefaultCtrl2.h"

class ManDefaultCtrl7 : public ManDefaultCtrl2 {
  TW_FIELDS(ManDefaultCtrl7)

 public:
  template <class V>
  void Fields(V& v) {
    ManDefaultCtrl2::Fields(v);
  }
  void ManualUpdate(float deltaTime) override;

 protected:
  bool StandUpReflex() const override { return true; }
  bool HasAssistThrust() const override { return false; }
};
