/*
 * Brings up analytics on first use and keeps a small saved record of play time and level index.
 * Start loads the record, builds both services and queues the session events; the level calls run
 * it first, so they work in any order. After ReleaseInnerServices the kit holds only weak
 * references, through which level events still flow while the new owner keeps the services alive.
 */
#include "framework/analytics/CpiTestKit.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"

namespace Velbo::HyperCasual {

CpiTestKit::CpiTestKit() = default;
CpiTestKit::~CpiTestKit() = default;

std::string CpiTestKit::ApplicationVersion() {
  if (Resources::Resolve("Velbo/appVersion", {".txt"}).empty()) return "0";
  auto text = Resources::LoadText("Velbo/appVersion");
  std::string v = text ? *text : "0";
  // Removes spaces and line ends anywhere in the text, so a file holding "1.2.3\n" gives "1.2.3".
  v.erase(std::remove_if(v.begin(), v.end(), [](char c) { return c == '\n' || c == '\r' || c == ' '; }), v.end());
  return v;
}

void CpiTestKit::Start() {
  if (state != State::NotStarted) return;
  if (!prefs) prefs = &Preferences::Shared();
  std::string text = prefs->GetString(kSaveDataKey);
  // An empty record marks a first open. Saving the defaults below makes the next start find text;
  // a record that fails to parse is logged and doesn't count as a first open.
  bool firstOpen = text.empty();
  if (!firstOpen) {
    Log::Info(std::string(kSaveDataKey) + ": " + text);
    try {
      FromJson(Json::parse(text), saveData);
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  } else {
    Save();
  }
  state = State::Ready;
  adjust = std::make_shared<AdjustWrapper>();
  analytics = std::make_shared<Analytics>(adjust.get());
  // No Firebase back end is set yet, so these events only queue, and ManualStart below creates the
  // device id before they are sent.
  analytics->Initialize(firstOpen, ApplicationVersion());
  adjust->ManualStart();
  // The kit counts play time for as long as it lives, also after the hand-over.
  if (Application* app = Application::Current()) app->AddRoot(this);
}

void CpiTestKit::ManualUpdate(float unscaledDeltaTime) {
  if (state == State::NotStarted) return;
  // The cap keeps a long stall from counting as play time. The total stays in memory until the
  // next level start or end saves it.
  saveData.totalPlayTime += std::min(unscaledDeltaTime, Time::MaximumDeltaTime());
  if (adjust) adjust->ManualUpdate(unscaledDeltaTime);
  if (analytics) analytics->ManualUpdate();
}

void CpiTestKit::OnLevelStart() {
  Start();
  auto adjustNow = adjust ? adjust : releasedAdjust.lock();
  auto analyticsNow = analytics ? analytics : releasedAnalytics.lock();
  if (adjustNow) adjustNow->OnLevelStart();
  if (analyticsNow)
    analyticsNow->AddEvent(Analytics::EventType::LevelStart, {Analytics::Param("level_index", saveData.levelIndex),
                                                            Analytics::Param("total_play_time", saveData.totalPlayTime)});
  Save();
}

void CpiTestKit::OnLevelEnd(bool justLooped) {
  Start();
  auto adjustNow = adjust ? adjust : releasedAdjust.lock();
  auto analyticsNow = analytics ? analytics : releasedAnalytics.lock();
  if (adjustNow) adjustNow->OnLevelEnd(justLooped);
  if (analyticsNow)
    analyticsNow->AddEvent(Analytics::EventType::LevelEnd, {Analytics::Param("level_index", saveData.levelIndex),
                                                          Analytics::Param("total_play_time", saveData.totalPlayTime)});
  // Raised after the event is queued: finishing level 4 reports 4 and saves 5.
  saveData.levelIndex += 1;
  Save();
}

void CpiTestKit::ReleaseInnerServices(std::shared_ptr<Analytics>& analyticsOut,
                                      std::shared_ptr<AdjustWrapper>& adjustOut) {
  Start();
  // The weak references must be taken before the moves below, which empty the members.
  releasedAnalytics = analytics;
  releasedAdjust = adjust;
  analyticsOut = std::move(analytics);
  adjustOut = std::move(adjust);
  state = State::Released;
}

void CpiTestKit::Save() {
  prefs->SetString(kSaveDataKey, ToJson(saveData).dump());
  prefs->Save();
}

}  // namespace Velbo::HyperCasual
