/*
 * Runs a game's shared services: the stored record, render resolution, A/B test groups, events,
 * ads, the debug overlay and vibration. ManualStart reads the store, applies the resolution and
 * assigns test groups, then leaves the rest to CoStartUp, which waits for the ad SDK before
 * FinishStartUp creates Firebase and publishes the groups. FrameUpdate advances the play, level
 * and interstitial timers; OnLevelStart and CoTryShowInterstitial later act on them. Much of the
 * code changes the same stored record, and those changes reach storage only when store.Save runs.
 */
#include "framework/SystemService.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>

#include "engine/ComponentRegistry.h"
#include "engine/DataDirectory.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/platform/Display.h"
#include "engine/platform/FileTimes.h"
#include "engine/platform/LowMemory.h"
#include "engine/platform/StackTrace.h"
#include "engine/render/Gui.h"
#include "engine/render/QualitySettings.h"
#include "framework/ads/AdService.h"
#include "framework/analytics/AdjustWrapper.h"
#include "framework/analytics/Analytics.h"
#include "framework/analytics/CpiTestKit.h"
#include "framework/analytics/FirebaseWrapper.h"
#include "framework/debug/DebugMenuBase.h"
#include "framework/debug/FpsView.h"

TW_REGISTER_COMPONENT(Velbo::HyperCasual::SystemService)

namespace Velbo::HyperCasual {

namespace {

// The text is cut at 63 characters, and the format must hold exactly one conversion that takes a
// double, such as %.3f.
std::string Format(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

std::string Trim(const std::string& s) {
  // The scan from the end stops at b, so text of only whitespace gives an empty string. The casts
  // matter because isspace is undefined for negative char values.
  size_t b = 0, e = s.size();
  while (b < e && std::isspace((unsigned char)s[b])) ++b;
  while (e > b && std::isspace((unsigned char)s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Accepts just on and off, in any letter case. Absent, empty or other text, such as true or a
// padded on, gives the default.
bool ConvertBool(const std::optional<std::string>& text, bool defaultValue) {
  if (!text || text->empty()) return defaultValue;
  std::string lower = *text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  if (lower == "on") return true;
  if (lower == "off") return false;
  return defaultValue;
}

// Parses the whole text or falls back to the default. from_chars takes neither leading spaces nor
// a plus sign, hence the trimming and the erase: " +12 " gives 12. Text with a rest, such as 12px,
// and values out of range for T give the default.
template <class T>
T ConvertNumber(const std::optional<std::string>& text, T defaultValue) {
  if (!text || text->empty()) return defaultValue;
  std::string t = Trim(*text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  T value{};
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return defaultValue;
  return value;
}

std::string UtcNowText() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

// Custom parameters in the order of the JSON object; integers, floats and texts keep their type.
std::vector<Analytics::Param> ToParams(const Json& parameters) {
  std::vector<Analytics::Param> out;
  for (const auto& [key, value] : parameters.items()) {
    // The integer test has to come first, because is_number also holds for integers and would turn
    // them into doubles.
    if (value.is_number_integer()) out.emplace_back(key, value.get<int64_t>());
    else if (value.is_number()) out.emplace_back(key, value.get<double>());
    else if (value.is_string()) out.emplace_back(key, value.get<std::string>());
    else out.emplace_back(key, value.dump());
  }
  return out;
}

// Adds 3 and clears the two lowest bits: 5 gives 8, and 8 stays 8.
int RoundUp4(int x) { return (x + 3) & ~3; }

}  // namespace

SystemService::SystemService() : random(std::random_device{}()) {}

// Repeats the cleanup of OnDestroy for an instance that is deleted without it. The log listener
// and the owned coroutine hold this pointer, so neither may outlive the object.
SystemService::~SystemService() {
  if (Application* app = Application::Current()) app->Routines().StopOwnedBy(this);
  if (logListener) Log::RemoveListener(logListener);
  if (lowMemoryListener) LowMemory::RemoveListener(lowMemoryListener);
}

void SystemService::SetAdSdk(std::unique_ptr<IAdSdk> sdk) { pendingAdSdk = std::move(sdk); }

void SystemService::OnCreated() {
  if (Application* app = Application::Current()) app->AddRoot(this);
}

void SystemService::OnDestroy() {
  if (logListener) Log::RemoveListener(logListener);
  // Zero means not registered: it keeps the destructor from removing the listener twice and lets
  // ManualStart register again.
  logListener = 0;
  if (lowMemoryListener) LowMemory::RemoveListener(lowMemoryListener);
  lowMemoryListener = 0;
  if (Application* app = Application::Current()) app->Routines().StopOwnedBy(this);
}

SystemService::RefreshRate SystemService::DisplayRefreshRate() {
  Display::RefreshRate rate = Display::CurrentRefreshRate();
  return RefreshRate{rate.numerator, rate.denominator};
}

// Rounds to whole hertz, so 60000/1001 (59.94) gives 60. A zero denominator gives 0, which
// TryChangeResolution then treats as a target that every frame rate meets.
int SystemService::ToFrameRate(RefreshRate rate) {
  if (rate.denominator == 0) return 0;
  float hz = (float)rate.numerator / (float)rate.denominator;
  return (int)std::nearbyint(hz);
}

void SystemService::ManualStart(CpiTestKit* cpiTestKit, const AbTestEntries& abTestEntries,
                                std::function<void()> onTestGroupAssign) {
  if (cpiTestKit) {
    // A kit not started yet keeps its record where this service keeps its own.
    if (cpiTestKit->GetState() == CpiTestKit::State::NotStarted) cpiTestKit->SetPreferences(Prefs());
    // Takes over the kit's analytics and adjust objects before anything below queues an event;
    // without them or a sink, QueueEvent drops what it gets.
    cpiTestKit->ReleaseInnerServices(analytics, adjust);
  }

  int frameRate = ToFrameRate(DisplayRefreshRate());
  Time::SetTargetFrameRate(frameRate);
  Log::Info("SystemService.ManualStart: refreshRate=" + std::to_string(frameRate));

  // The full screen size and density are the base from which ApplyResolution scales, so they must
  // be set before it runs.
  physicalWidth = Screen::Width();
  physicalHeight = Screen::Height();
  physicalDpi = Display::Dpi();

  // A password that is already set wins over the resource. The resource is resolved first, so its
  // absence causes no failed load.
  if (hiddenCommandPassword.empty() && !Resources::Resolve("Velbo/HiddenCommand", {".json"}).empty()) {
    if (auto text = Resources::LoadText("Velbo/HiddenCommand")) {
      // Parsing without exceptions turns malformed JSON into a discarded value, which fails the
      // is_object test and leaves the password empty.
      Json j = Json::parse(*text, nullptr, false);
      if (j.is_object() && j.contains("password") && j["password"].is_string()) hiddenCommandPassword = j["password"];
    }
  }
  hiddenCommand.SetPassword(hiddenCommandPassword);
  hiddenCommand.onMatch = [this] { ShowDebugMenu(); };
  fpsView = std::make_unique<FpsView>();

  // Read returning false marks the first start. The configured density is passed in as the default
  // for a new record.
  firstStart = !store.Read(resolutionSettings.defaultUrpDpi);
  if (firstStart) {
    store.Record().firstOpenTime = UtcNowText();
    QueueEvent("vb_first_open", Json{{"install_time", GetInstallTimestamp()}});
  }

  // The density really applied can differ from the stored one, because ApplyResolution enforces a
  // minimum size and never exceeds the physical density. Storing the result keeps later
  // comparisons in TryChangeResolution on real values.
  float effective = ApplyResolution(store.Record().urpDpi, store.Record().msaa, store.Record().shadowCascadeEnabled);
  if (effective != store.Record().urpDpi) {
    store.Record().urpDpi = effective;
    store.Save();
  }

  // Groups are drawn once and then kept in the store, so a player stays in the same group over
  // later starts. This must precede FinishStartUp, which publishes them.
  if (!store.Record().testGroupAssigned) {
    InitializeAbTests(abTestEntries);
    if (onTestGroupAssign) onTestGroupAssign();
  }

  // The id checks keep a repeated ManualStart from registering a second listener.
  if (!logListener)
    logListener = Log::AddListener([this](LogType type, const std::string& message) { OnLogMessage(type, message); });
  if (!lowMemoryListener)
    lowMemoryListener = LowMemory::AddListener([] {
      Log::Warning("SystemService: low memory, unloading unused assets");
      Resources::UnloadAll();
    });
  levelButtonsVisible = false;

  if (!pendingAdSdk) pendingAdSdk = std::make_unique<AdSdkStandIn>(AdSdkStandIn::LoadSettings());
  adService = std::make_unique<AdService>(std::move(pendingAdSdk));

  Application* app = Application::Current();
  if (app) {
    // Started with this object as owner, so that StopOwnedBy can cancel the wait when the service
    // goes away.
    app->Routines().Start(CoStartUp(), this);
  } else {
    // Without a main loop (tools, tests) nothing can wait for the advertisement SDK.
    FinishStartUp();
  }
}

Co SystemService::CoStartUp() {
  // The wait comes first because FinishStartUp asks the ad service whether the player is in China
  // when it builds the Firebase wrapper.
  co_await adService->CoStart(analytics.get(), adjust.get(), AdKeys::Instantiate());
  FinishStartUp();
}

void SystemService::FinishStartUp() {
  if (analytics) {
    firebase = std::make_unique<FirebaseWrapper>(adService && adService->IsInChina());
    analytics->SetFirebase(firebase.get());
  }
  std::vector<std::pair<std::string, std::string>> groups;
  const auto& values = store.Record().testGroupValues;
  // The number in the name is the position in the stored list, which is also the index the getters
  // use: the first value goes out as test_group_0. Positions left open are sent as empty texts.
  for (size_t i = 0; i < values.size(); ++i) groups.emplace_back("test_group_" + std::to_string(i), values[i]);
  // A sink, when set, replaces analytics here just as it does in QueueEvent.
  if (analyticsSink) {
    analyticsSink->SetUserProperties(groups);
  } else if (analytics) {
    analytics->SetUserProperty(groups);
  }

  // A missing build number is normal for a development build, so it is looked for quietly.
  if (!Resources::Resolve("Velbo/buildVersion", {"", ".txt"}).empty()) {
    // Text that is not a whole number gives build 0.
    if (auto text = Resources::LoadText("Velbo/buildVersion"))
      buildVersion = ConvertNumber<int>(Trim(*text), 0);
  }
  startUpDone = true;
}

// Stores one random choice per entry as prefix_value at the entry's index. Values are appended
// after padding with empty texts, so entries must come with ascending, distinct indexes. With
// indexes 0 and 2, the list becomes a value, an empty text and a value.
void SystemService::InitializeAbTests(const AbTestEntries& entries) {
  auto& values = store.Record().testGroupValues;
  for (size_t slot = 0; slot < entries.size(); ++slot) {
    if (!entries[slot]) continue;
    const AbTestEntry& e = *entries[slot];
    if (e.values.empty()) {
      Log::Error("SystemService.InitializeAbTest(): Entry has no value. index=" + std::to_string(slot) +
                 " prefix=" + e.prefix);
      continue;
    }
    while ((int)values.size() < e.index) values.emplace_back();
    // The distribution includes both ends, hence size - 1; the check for an empty value list above
    // keeps that from becoming -1.
    std::uniform_int_distribution<int> pick(0, (int)e.values.size() - 1);
    values.push_back(e.prefix + "_" + e.values[pick(random)]);
  }
  // Set even when no entry yielded a value, so assignment is not tried again at the next start.
  store.Record().testGroupAssigned = true;
  store.Save();
}

void SystemService::FrameUpdate(float unscaledDeltaTime) {
  // The cap keeps one long stall from distorting the timers and the average frame time. The FPS
  // view below gets the uncapped time instead.
  float dt = std::min(unscaledDeltaTime, Time::MaximumDeltaTime());
  // Time spent in an ad counts neither as play time, nor for the level average, nor towards the
  // next interstitial.
  if (!AdPlaying()) {
    // Play time reaches storage with the next save.
    store.Record().totalPlayTime += dt;
    float threshold = resolutionSettings.resolutionUpdateTimeThreshold;
    // True in just the one frame that crosses the threshold: with 10 seconds, a step from 9.99 to
    // 10.01 passes, and the next frame starts above it. The average covers the frames before this
    // one. In mid-level, quality may only go down.
    if (levelTime < threshold && levelTime + dt >= threshold && levelFrames > 0)
      TryChangeResolution(levelTime * 1000 / (float)levelFrames, true);
    levelTime += dt;
    levelFrames += 1;
    interstitialTimer += dt;
  }
  if (adService) adService->ManualUpdate(dt);
  if (adjust) adjust->ManualUpdate(dt);
  if (analytics) analytics->ManualUpdate();

  if (fpsView) fpsView->ManualUpdate(unscaledDeltaTime);
  if (debugMenu) debugMenu->ManualUpdate(Time::FrameCount());
  FeedHiddenCommand();
  DrawOverlay();

  // Polled each frame because the attribution may arrive at any time after the start; the flag
  // limits it to one event.
  if (!attributionSent && adjust && adjust->Attribution()) QueueAttributionEvent();
}

void SystemService::QueueAttributionEvent() {
  attributionSent = true;
  // The caller must have checked that adjust exists and has an attribution, since both are
  // dereferenced here.
  const auto& a = *adjust->Attribution();
  QueueEvent("vb_attribution", Json{{"attr_ad_id", a.AdId},
                                    {"attr_network", a.Network},
                                    {"attr_ad_group", a.AdGroup},
                                    {"attr_campaign", a.Campaign},
                                    {"attr_creative", a.Creative},
                                    {"attr_click_label", a.ClickLabel},
                                    {"attr_tracker_name", a.TrackerName},
                                    {"attr_tracker_token", a.TrackerToken},
                                    {"attr_cost_type", a.CostType},
                                    {"attr_cost_amount", a.CostAmount.value_or(0.0)},
                                    {"attr_cost_currency", a.CostCurrency},
                                    {"attr_fb_install_referrer", a.FbInstallReferrer}});
  Log::Info(a.ToString());
}

void SystemService::FeedHiddenCommand() {
  // The first finger, else the mouse, in pixels from the bottom-left corner.
  bool touching = Input::TouchCount() > 0;
  Vector2 p = touching ? Input::GetTouch(0).position : Input::MousePosition();
  // Passed on in every frame, pressed or not, so that the command recognizer also sees releases.
  bool pressed = touching || Input::GetMouseButton(0);
  hiddenCommand.OnPointer(pressed, p.x, p.y, Screen::Width(), Screen::Height());
}

bool SystemService::CanvasVisible() const {
  return (debugMenu && debugMenu->Visible()) || (adService && adService->AnyVisible()) || levelButtonsVisible ||
         (fpsView && fpsView->Visible());
}

void SystemService::DrawOverlay() {
  if (!Gui::IsInitialized()) return;
  // Ads are drawn before the visibility check and so do not depend on CanvasVisible.
  if (adService) adService->Draw();
  if (!CanvasVisible()) return;
  if (fpsView) fpsView->Draw();
  if (debugMenu) debugMenu->Draw();
  if (levelButtonsVisible) {
    ImVec2 size = ImGui::GetIO().DisplaySize;
    // Halfway down the left edge, 8 pixels in.
    ImGui::SetNextWindowPos(ImVec2(8, size.y * 0.5f));
    ImGui::Begin("##levelButtons", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize);
    if (ImGui::Button("< Lv", ImVec2(80, 50))) PressPrevLevelButton();
    ImGui::SameLine();
    if (ImGui::Button("Lv >", ImVec2(80, 50))) PressNextLevelButton();
    // ImGui requires End after every Begin, whatever Begin returned.
    ImGui::End();
  }
}

void SystemService::ShowDebugMenu() {
  // Built on first use and kept, so closing and reopening works on the same menu object.
  if (!debugMenu) {
    debugMenu = std::make_unique<DebugMenuBase>();
    debugMenu->ManualStart(this);
  }
  Log::Info("SystemService: debug menu opened");
  debugMenu->Show();
}

void SystemService::SetEnableFpsView(bool enabled) {
  if (!fpsView) fpsView = std::make_unique<FpsView>();
  if (enabled) {
    fpsView->Show(this);
  } else {
    fpsView->Hide();
  }
}

// --- rendering quality ---

void SystemService::TryChangeResolution(float avgFrameTime, bool downOnly) {
  // Written as a negation so that NaN is rejected along with zero and negative times. The steps
  // below work on local copies; TryApplyResolution puts the outcome into effect.
  if (!(avgFrameTime > 0)) return;
  auto& record = store.Record();
  const auto& rs = resolutionSettings;
  float dpi = record.urpDpi;
  int msaa = record.msaa;
  bool shadow = record.shadowCascadeEnabled;
  float R = (float)ToFrameRate(DisplayRefreshRate());
  float F = 1000 / avgFrameTime;
  // Spends spare speed in a fixed order: density in steps of 10 percent up to the physical one,
  // then MSAA from 1 to 2 to 4, then shadow cascades if the settings allow them. An overshoot in
  // density is capped by ApplyResolution.
  auto stepUp = [&] {
    if (dpi < physicalDpi) {
      dpi *= 1.1f;
    } else if (msaa <= 3) {
      msaa *= 2;
    } else if (!shadow && rs.shadowCascadeEnabled) {
      shadow = true;
    }
  };
  // Gives up MSAA first, 4 to 2 to 1, and only then density, which falls from 330 to 300 in one
  // notch.
  auto lowerNotch = [&] {
    if (msaa >= 2) {
      msaa /= 2;
    } else {
      dpi /= 1.1f;
    }
  };
  if (F >= R * rs.highFpsRatioThreshold) {
    if (!downOnly) {
      stepUp();
      // Below about 0.707 of the physical density fewer than half of the pixels are rendered, so a
      // second step speeds up the climb.
      if (dpi < physicalDpi * 0.70710677f) stepUp();
    }
  } else {
    // Without an earlier measurement, the display rate and the current density stand in for one.
    if (record.prevFps <= 0) record.prevFps = R;
    if (record.prevUrpDpi <= 0) record.prevUrpDpi = record.urpDpi;
    // Compared as whole numbers, so that a tiny rounding difference does not pass for a change:
    // 300.2 and 300.9 are equal here.
    int D = (int)dpi, Q = (int)record.prevUrpDpi;
    float P = record.prevFps;
    // After a rise in density a small loss of speed is accepted. With a premium of 5, a previous
    // 50 fps and 47 now, 52 > 50 still counts as better. Otherwise the rate must really have
    // grown.
    bool better = D > Q ? F + rs.resolutionPremium > P : P < F;
    // Lowering goes on only if it paid off by more than the premium. With a premium of 5 and 40
    // fps before, 43 fps is too little gain, so the step is taken back; 48 fps leads to a further
    // reduction, cascades first.
    if (D < Q) {
      // The last decision lowered the density.
      if (F - rs.resolutionPremium <= P) {
        if (!downOnly) stepUp();
      } else if (shadow) {
        shadow = false;
      } else {
        lowerNotch();
      }
    } else if (shadow) {
      if (better) {
        if (!downOnly) stepUp();
      } else {
        shadow = false;
        // A rate far below the target costs a second notch at once: with a target of 60 and a
        // ratio of 0.5, anything under 30 fps.
        if (F < R * rs.lowFpsRatioThreshold) lowerNotch();
      }
    } else if (better) {
      if (!downOnly) stepUp();
    } else {
      lowerNotch();
      if (F < R * rs.lowFpsRatioThreshold) lowerNotch();
    }
  }
  // Read before applying, so the next call can pair this frame rate with the density it was
  // measured at, even if nothing changes now.
  float before = record.urpDpi;
  record.prevFps = F;
  record.prevUrpDpi = before;
  TryApplyResolution(dpi, msaa, shadow, F);
}

void SystemService::TryApplyResolution(float dpi, int msaa, bool shadow, float fps) {
  auto& record = store.Record();
  // With nothing to change, neither the quality settings nor the store is touched; the new prevFps
  // and prevUrpDpi wait for a later save.
  if (dpi == record.urpDpi && msaa == record.msaa && shadow == record.shadowCascadeEnabled) return;
  float oldDpi = record.urpDpi;
  int oldMsaa = record.msaa;
  bool oldShadow = record.shadowCascadeEnabled;
  // Keeps the density that was applied, which may not be the one requested.
  record.urpDpi = ApplyResolution(dpi, msaa, shadow);
  char buf[192];
  std::snprintf(buf, sizeof buf, "TryApplyResolution: fps=%.2f dpi: %g -> %g aa: %d -> %d shadow: %s -> %s", fps,
                oldDpi, record.urpDpi, oldMsaa, msaa, oldShadow ? "True" : "False", shadow ? "True" : "False");
  Log::Info(buf);
  record.msaa = msaa;
  record.shadowCascadeEnabled = shadow;
  store.Save();
}

// Turns a density into a render size and quality settings and returns the density reached. The
// diagonal cancels out, so scale is dpi / physicalDpi: 200 on a 400 dpi screen of 1080 x 1920
// gives 0.5, or 540 x 960.
float SystemService::ApplyResolution(float dpi, int msaa, bool shadow) {
  float pw = (float)physicalWidth, ph = (float)physicalHeight;
  float diagonal = std::sqrt(pw * pw + ph * ph);
  float scale = (diagonal / physicalDpi * dpi) / diagonal;
  float w = scale * pw, h = scale * ph;
  const float minVmin = (float)resolutionSettings.minVmin;
  // The shorter side may not drop below minVmin. If the screen itself is smaller than that, scale
  // goes above 1 here and is capped further down.
  if (std::min(w, h) < minVmin) {
    scale = minVmin / std::min(pw, ph);
    w = scale * pw;
    h = scale * ph;
  }
  const auto& assets = resolutionSettings.urpAssets;
  if (assets.empty()) throw std::runtime_error("解像度がありえない: " + std::to_string(std::max(w, h)));
  // Picks the smallest shadow map strictly larger than the longer side: for 1920 and maps of 1024,
  // 2048 and 4096 that is 2048. A side of exactly 2048 takes 4096.
  float longest = std::max(w, h);
  const ResolutionSettings::UrpAsset* chosen = nullptr;
  for (const auto& a : assets)
    if ((float)a.mainLightShadowmapResolution > longest &&
        (!chosen || a.mainLightShadowmapResolution < chosen->mainLightShadowmapResolution))
      chosen = &a;
  // No map is large enough, so the largest one is used.
  if (!chosen) {
    for (const auto& a : assets)
      if (!chosen || a.mainLightShadowmapResolution > chosen->mainLightShadowmapResolution) chosen = &a;
  }
  QualitySettings::Values q;
  q.shadowMapResolution = chosen->mainLightShadowmapResolution;
  // Sample counts other than 2 and 4 fall back to 1, meaning no multisampling.
  q.msaaSamples = msaa == 2 ? 2 : msaa == 4 ? 4 : 1;
  q.shadowCascades = shadow ? 2 : 1;
  q.shadowDistance = shadowDistanceOverride > 0 ? shadowDistanceOverride : resolutionSettings.GetShadowDistance(shadow);
  scale = std::min(scale, 1.0f);
  renderWidth = RoundUp4((int)std::ceil(scale * pw));
  renderHeight = RoundUp4((int)std::ceil(scale * ph));
  // Rounding up to a multiple of 4 can pass the screen width, as 1078 becomes 1080, so the ratio
  // is capped at 1.
  q.renderScale = pw > 0 ? std::min(1.0f, (float)renderWidth / pw) : 1;
  QualitySettings::Set(q);
  return scale * physicalDpi;
}

// A positive distance wins over the configured one and also survives later calls of
// ApplyResolution, which reads the same field. Zero or less returns to the configured distance for
// the current cascade setting.
void SystemService::SetShadowDistanceOverride(float distance) {
  shadowDistanceOverride = distance;
  QualitySettings::Values q = QualitySettings::Current();
  q.shadowDistance = distance > 0 ? distance : resolutionSettings.GetShadowDistance(store.Record().shadowCascadeEnabled);
  QualitySettings::Set(q);
}

void SystemService::OnLevelStart(bool sendEvent) {
  // Judges the time since the previous level start, provided it lasted long enough for a steady
  // average. Unlike the check in FrameUpdate, this one may also raise quality, as the change falls
  // between levels.
  if (levelTime >= resolutionSettings.resolutionUpdateTimeThreshold && levelFrames > 0)
    TryChangeResolution(levelTime * 1000 / (float)levelFrames, false);
  levelTime = 0;
  levelFrames = 0;
  if (sendEvent) QueueEvent("level_start", Json{{"total_play_time", (float)store.Record().totalPlayTime}});
  // Also writes the play time that FrameUpdate has added up since the last save.
  store.Save();
}

void SystemService::LogLevelResult(const char* label) {
  // A level that ends before its first frame has no average; 0 keeps the line readable.
  double avgMs = levelFrames > 0 ? levelTime * 1000.0 / levelFrames : 0.0;
  Log::Info(std::string(label) + Format("%.3f", levelTime) + " avgFrameTime=" + Format("%.2f", avgMs));
}

// The average is in seconds here, while LogLevelResult prints milliseconds: 30 seconds over 1800
// frames is sent as about 0.0167 and logged as 16.67.
void SystemService::QueueLevelResultEvent(const std::string& name) {
  float avg = levelFrames > 0 ? levelTime / (float)levelFrames : 0.0f;
  QueueEvent(name, Json{{"level_time", levelTime},
                        {"avg_frame_time", avg},
                        {"total_play_time", (float)store.Record().totalPlayTime}});
}

// Leaves the level counters running, since OnLevelStart needs them for its resolution check and
// resets them itself.
void SystemService::OnLevelEnd(bool sendEvent) {
  LogLevelResult("LevelEnd: t=");
  if (sendEvent) QueueLevelResultEvent("level_end");
}

// Logs the same label as OnLevelEnd; only the event name tells the two apart.
void SystemService::OnPastLevelEnd(bool sendEvent) {
  LogLevelResult("LevelEnd: t=");
  if (sendEvent) QueueLevelResultEvent("vb_past_level_end");
}

void SystemService::OnLevelFail(bool sendEvent) {
  LogLevelResult("LevelFail: t=");
  if (sendEvent) QueueLevelResultEvent("vb_level_fail");
}

void SystemService::OnPastLevelFail(bool sendEvent) {
  LogLevelResult("LevelFail: t=");
  if (sendEvent) QueueLevelResultEvent("vb_past_level_fail");
}

// The sink gets the raw JSON and takes precedence. For analytics, the two level names map to their
// own event types and other names pass through as text. With neither target the event is dropped.
void SystemService::QueueEvent(const std::string& name, const Json& parameters) {
  if (analyticsSink) {
    analyticsSink->QueueEvent(name, parameters);
  } else if (analytics) {
    if (name == "level_start") {
      analytics->AddEvent(Analytics::EventType::LevelStart, ToParams(parameters));
    } else if (name == "level_end") {
      analytics->AddEvent(Analytics::EventType::LevelEnd, ToParams(parameters));
    } else {
      analytics->AddEvent(name, ToParams(parameters));
    }
  }
}

void SystemService::OnLogMessage(LogType type, const std::string& message) {
  // ReportException logs again through Log::Error, so reacting to other types here could feed the
  // listener its own output.
  if (type != LogType::Exception) return;
  // The stack of the place that logged it: the frames up to the log's dispatch are left out.
  std::string trace = StackTrace::Capture();
  // Finds the last Log::Write frame, then the end of its line, so the text starts at the caller.
  // If either search fails, the whole trace is reported.
  size_t cut = trace.rfind("\nLog::Write(");
  if (cut != std::string::npos) cut = trace.find('\n', cut + 1);
  ReportException(message, cut == std::string::npos ? trace : trace.substr(cut + 1));
}

// Splits the trace into at most eight parameters, trace1 to trace8, skipping blank lines between
// them. A trace of ten lines fills trace1 to trace7 with one line each and trace8 with the last
// three.
void SystemService::ReportException(const std::string& message, const std::string& stackTrace) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (pos < stackTrace.size()) {
    if (stackTrace[pos] == '\n') {
      ++pos;
      continue;
    }
    if (pieces.size() == 7) {
      // The eighth piece keeps the rest of the text, line feeds and all.
      pieces.push_back(stackTrace.substr(pos));
      break;
    }
    size_t lf = stackTrace.find('\n', pos);
    if (lf == std::string::npos) lf = stackTrace.size();
    pieces.push_back(stackTrace.substr(pos, lf - pos));
    pos = lf + 1;
  }
  Json parameters{{"message", message}};
  std::string line = message + "\n";
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string key = "trace" + std::to_string(i + 1);
    parameters[key] = pieces[i];
    line += "\t" + key + ": " + pieces[i] + "\n";
  }
  Log::Error(line);
  QueueEvent("vb_exception", parameters);
}

// Takes the oldest creation time among the data and asset directories and their parents, in
// microseconds: 1700000000 seconds become 1700000000000000. Directories without a known time are
// skipped; if none has one, the largest int64 value is returned.
int64_t SystemService::GetInstallTimestamp() {
  int64_t best = std::numeric_limits<int64_t>::max();
  try {
    std::filesystem::path data = DataDirectory::Path();
    std::filesystem::path assets = Resources::Root();
    for (const auto& dir : {data.parent_path(), assets.parent_path(), data, assets}) {
      if (dir.empty()) continue;
      Log::Info("GetDirectoryCreateTimestamp : " + dir.string());
      int64_t seconds = FileTimes::DirectoryCreationSeconds(dir).value_or(0);
      int64_t stamp = seconds * 1000000;
      if (seconds > 0) Log::Info("\t" + std::to_string(seconds) + " -> " + std::to_string(stamp));
      if (stamp > 0 && stamp < best) best = stamp;
    }
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
  return best;
}

void SystemService::PressPrevLevelButton() {
  if (OnPrevLevelButton) OnPrevLevelButton();
}

void SystemService::PressNextLevelButton() {
  if (OnNextLevelButton) OnNextLevelButton();
}

// The placement is taken by value because the coroutine outlives the call expression and needs its
// own copy. lastInterstitialShown tells the caller the outcome and is false unless an ad was
// shown.
Co SystemService::CoTryShowInterstitial(float interval, std::string placement) {
  lastInterstitialShown = false;
  auto& record = store.Record();
  // Once enough play time has built up, the review takes the place of the interstitial for this
  // one call. The record is marked afterwards and saved, so later calls and starts go on to ads.
  if (!record.reviewRequested && record.totalPlayTime >= reviewRequestTimeInSeconds) {
    Log::Info("StoreReview: " + Format("%g", record.totalPlayTime) + " >= " + std::to_string(reviewRequestTimeInSeconds));
    co_await storeReview.CoRequestReview();
    QueueEvent("vb_store_review", Json::object());
    record.reviewRequested = true;
    store.Save();
    co_return;
  }
  if (interstitialTimer >= interval && adService) {
    // Music fades out over half a second, effects stop at once.
    if (soundManager) soundManager->StopAll(false);
    co_await adService->CoShowInterstitial(placement);
    // The timer restarts only after an ad was really shown; a failed attempt leaves it running, so
    // the next call may try again.
    if (adService->LastAdShown()) {
      interstitialTimer = 0;
      lastInterstitialShown = true;
    }
  }
}

Co SystemService::CoShowRewarded() {
  if (adService) co_await adService->CoShowRewarded();
}

void SystemService::LoadRewarded() {
  if (adService) adService->LoadRewarded();
}

// Before ManualStart there is no ad service, and these queries then answer false.
bool SystemService::RewardedReady() const { return adService && adService->RewardedReady(); }
bool SystemService::InterstitialReady() const { return adService && adService->InterstitialReady(); }
bool SystemService::LastRewardedReceived() const { return adService && adService->LastRewardedReceived(); }
bool SystemService::AdPlaying() const { return adService && adService->Playing(); }
void SystemService::HideBanner() {
  if (adService) adService->HideBanner();
}
void SystemService::ShowMediationDebugger() {
  if (adService) adService->ShowMediationDebugger();
}
void SystemService::ShowCreativeDebugger() {
  if (adService) adService->ShowCreativeDebugger();
}
void SystemService::CheckAdjustNewAttStatus() {
  if (adjust) adjust->CheckNewAttStatus();
}

// --- vibration ---

void SystemService::SetEnableVibration(bool enabled) {
  store.Record().vibrationEnabled = enabled;
  store.Save();
}

void SystemService::VibrateWeak() {
  // Needs both a vibrator set by the game and the player's stored setting.
  if (deviceVibrator && VibrationEnabled()) deviceVibrator->VibrateWeak();
}

void SystemService::VibrateStrong() {
  if (deviceVibrator && VibrationEnabled()) deviceVibrator->VibrateStrong();
}

// --- A/B test groups ---

std::optional<std::string> SystemService::GetTestGroupRawValue(int index) const {
  const auto& values = store.Record().testGroupValues;
  // An index with no stored value gives nullopt, for instance that of a test added after the
  // groups were assigned.
  if (index < 0 || index >= (int)values.size()) return std::nullopt;
  return values[index];
}

std::optional<std::string> SystemService::TryGetTestGroupStringValue(int index, const std::string& prefix) const {
  auto raw = GetTestGroupRawValue(index);
  std::string head = prefix + "_";
  // The underscore is part of the comparison: speed_fast with prefix speed gives fast, while
  // prefix spee does not match. Padding entries are empty and never match.
  if (!raw || raw->compare(0, head.size(), head) != 0) return std::nullopt;
  return raw->substr(head.size());
}

bool SystemService::HasTestGroupValue(const AbTestEntry& entry) const {
  return TryGetTestGroupStringValue(entry.index, entry.prefix).has_value();
}

std::string SystemService::GetTestGroupStringValue(int index, const std::string& prefix,
                                                   const std::string& defaultValue) const {
  return TryGetTestGroupStringValue(index, prefix).value_or(defaultValue);
}

// Falls back to the entry's first value when the player has no group for it.
std::string SystemService::GetTestGroupStringValue(const AbTestEntry& entry) const {
  return GetTestGroupStringValue(entry.index, entry.prefix, entry.values.empty() ? "" : entry.values[0]);
}

// A null entry gives the default. With a valid one, the passed default also replaces the entry's
// first value as fallback.
std::string SystemService::GetTestGroupStringValue(const AbTestEntry* entry, const std::string& defaultValue) const {
  return entry ? GetTestGroupStringValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

bool SystemService::GetTestGroupBoolValue(int index, const std::string& prefix, bool defaultValue) const {
  return ConvertBool(TryGetTestGroupStringValue(index, prefix), defaultValue);
}
// The entry's first value is converted when no group is stored; false remains only for text that
// is neither on nor off.
bool SystemService::GetTestGroupBoolValue(const AbTestEntry& entry) const {
  return ConvertBool(GetTestGroupStringValue(entry), false);
}
bool SystemService::GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const {
  return entry ? GetTestGroupBoolValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

int SystemService::GetTestGroupIntValue(int index, const std::string& prefix, int defaultValue) const {
  return ConvertNumber<int>(TryGetTestGroupStringValue(index, prefix), defaultValue);
}
// As with the bool version, the entry's first value is the fallback, and 0 results only if the
// chosen text is not a whole number.
int SystemService::GetTestGroupIntValue(const AbTestEntry& entry) const {
  return ConvertNumber<int>(GetTestGroupStringValue(entry), 0);
}
int SystemService::GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const {
  return entry ? GetTestGroupIntValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

// A missing group and unparsable text both give the default, so the caller can't tell them apart;
// HasTestGroupValue can.
float SystemService::GetTestGroupFloatValue(int index, const std::string& prefix, float defaultValue) const {
  return ConvertNumber<float>(TryGetTestGroupStringValue(index, prefix), defaultValue);
}
float SystemService::GetTestGroupFloatValue(const AbTestEntry& entry) const {
  return ConvertNumber<float>(GetTestGroupStringValue(entry), 0.0f);
}
float SystemService::GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const {
  return entry ? GetTestGroupFloatValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

}  // namespace Velbo::HyperCasual
