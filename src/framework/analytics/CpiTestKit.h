#pragma once
// The bootstrap of analytics: made at application start, it creates the analytics queue and the
// attribution back end, sends the session events and counts cleared levels in a record of its
// own, until the system service takes the queue and the back end over.
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/Serialization.h"
#include "engine/Time.h"
#include "framework/analytics/AdjustWrapper.h"
#include "framework/analytics/Analytics.h"

namespace Velbo::HyperCasual {

class CpiTestKit : public Application::Root {
 public:
  enum class State { NotStarted = 0, Ready = 1, Released = 2 };
  struct SaveData {
    double totalPlayTime = 0;
    int levelIndex = 0;
    template <class V>
    void Fields(V& v) {
      v("totalPlayTime", totalPlayTime);
      v("levelIndex", levelIndex);
    }
  };
  static constexpr const char* kSaveDataKey = "Velbo.HyperCasual.CpiTestKit.SaveData";

  CpiTestKit();
  ~CpiTestKit();
  // The store of the record; the shared preferences unless set before the start.
  void SetPreferences(Preferences& preferences) { prefs = &preferences; }
  // The application's version text sent with the session events.
  static std::string ApplicationVersion();

  // Reads the record, creates the queue and the attribution back end and joins the main loop;
  // every other operation starts the kit first when needed.
  void Start() override;
  void Update() override { ManualUpdate(Time::UnscaledDeltaTime()); }
  void ManualUpdate(float unscaledDeltaTime);
  void OnLevelStart();
  void OnLevelEnd(bool justLooped);
  // Hands the queue and the attribution back end to the caller, who drives them from then on; the
  // kit still queues its level events while the caller keeps them.
  void ReleaseInnerServices(std::shared_ptr<Analytics>& analytics, std::shared_ptr<AdjustWrapper>& adjust);
  State GetState() const { return state; }
  const SaveData& Record() const { return saveData; }

 private:
  void Save();

  Preferences* prefs = nullptr;
  SaveData saveData;
  State state = State::NotStarted;
  std::shared_ptr<AdjustWrapper> adjust;
  std::shared_ptr<Analytics> analytics;
  std::weak_ptr<AdjustWrapper> releasedAdjust;
  std::weak_ptr<Analytics> releasedAnalytics;
};

}  // namespace Velbo::HyperCasual
