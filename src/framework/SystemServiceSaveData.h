#pragma once
// Everything the system service keeps across runs, stored as one JSON text in the preferences; the
// game's own progress travels inside it as an embedded JSON string (userData).
#include <string>
#include <vector>

#include "engine/Serialization.h"

namespace Velbo::HyperCasual {

class SystemServiceSaveData {
 public:
  double totalPlayTime = 0;
  bool vibrationEnabled = true;
  bool soundEnabled = true;
  bool testGroupAssigned = false;
  bool reviewRequested = false;
  std::vector<std::string> testGroupValues;
  float urpDpi = 0;
  int msaa = 1;
  bool shadowCascadeEnabled = false;
  std::string firstOpenTime;
  std::string userData;
  float prevFps = 0;
  float prevUrpDpi = 0;

  SystemServiceSaveData() = default;
  // A first start's record: the given density and cascade switch on top of the initial values.
  SystemServiceSaveData(float defaultUrpDpi, bool shadowCascade);

  // Repairs values that an older or damaged record holds but no device can use.
  void ApplyReadFixUps(float defaultUrpDpi);

  bool operator==(const SystemServiceSaveData&) const = default;

  template <class V>
  void Fields(V& v) {
    v("totalPlayTime", totalPlayTime);
    v("vibrationEnabled", vibrationEnabled);
    v("soundEnabled", soundEnabled);
    v("testGroupAssigned", testGroupAssigned);
    v("reviewRequested", reviewRequested);
    v("testGroupValues", testGroupValues);
    v("urpDpi", urpDpi);
    v("msaa", msaa);
    v("shadowCascadeEnabled", shadowCascadeEnabled);
    v("firstOpenTime", firstOpenTime);
    v("userData", userData);
    v("prevFps", prevFps);
    v("prevUrpDpi", prevUrpDpi);
  }
};

}  // namespace Velbo::HyperCasual
