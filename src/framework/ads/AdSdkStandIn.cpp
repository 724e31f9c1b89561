/*
 * Simulates a mediation SDK with timers and a seeded random generator. Requests only record state;
 * Update later turns that state into callbacks, while Draw shows the placeholder and passes button
 * presses to Click and PressClose. One Unit each for interstitial and rewarded holds the load and
 * watching state, and `showing` points at the one on screen. Nothing but the initialisation timer
 * advances until InitializeSdk has been called and its latency has passed.
 */
#include "framework/ads/AdSdkStandIn.h"

#include <imgui.h>

#include <algorithm>
#include <fstream>

#include "engine/DataDirectory.h"
#include "engine/Log.h"
#include "engine/input/Screen.h"
#include "engine/render/Gui.h"

namespace Velbo::HyperCasual {

AdSdkStandIn::Settings AdSdkStandIn::LoadSettings() {
  Settings s;
  std::filesystem::path file = settingsFile().empty() ? DataDirectory::Path() / kFileName : settingsFile();
  std::ifstream in(file);
  if (!in) {
    // A missing default file is normal and stays silent; only a file that was asked for by name is
    // reported.
    if (!settingsFile().empty()) Log::Error("AdSdkStandIn: cannot read " + file.string());
    return s;
  }
  try {
    FromJson(Json::parse(in), s, file.filename().string());
  } catch (const std::exception& e) {
    Log::Error("AdSdkStandIn: " + file.string() + ": " + e.what());
    // The fields read before the exception may already have changed, so the half-filled settings
    // are dropped for the defaults.
    s = Settings{};
  }
  return s;
}

// The generator reads the `settings` member, not the moved-from argument, so `settings` must stay
// declared before `random`. An equal seed and an equal order of calls repeat the same outcomes.
AdSdkStandIn::AdSdkStandIn(Settings settings_) : settings(std::move(settings_)), random((unsigned)settings.seed) {}

// The draw starts at 0 and the comparison is strict, so p = 0 never passes. Each call advances the
// generator and so shifts later outcomes.
bool AdSdkStandIn::Chance(float p) { return std::uniform_real_distribution<float>(0, 1)(random) < p; }

void AdSdkStandIn::InitializeSdk() {
  initializing = true;
  initTimer = settings.initLatency;
}

void AdSdkStandIn::CreateBanner(const std::string& adUnitId) {
  bannerUnit = adUnitId;
  bannerLoadedPending = true;
}

// Drops an advertisement that was already loaded, and restarts the wait if a load is still
// running. The result comes from Update.
void AdSdkStandIn::StartLoad(Unit& unit, const std::string& adUnitId) {
  unit.adUnitId = adUnitId;
  unit.loading = true;
  unit.loaded = false;
  unit.loadTimer = settings.loadLatency;
}

AdSdkStandIn::AdInfo AdSdkStandIn::Info(const Unit& unit) const {
  return AdInfo{unit.adUnitId, "StandInNetwork", unit.placement, settings.revenue};
}

void AdSdkStandIn::Show(Unit& unit, const std::string& adUnitId, const std::string& placement) {
  unit.adUnitId = adUnitId;
  unit.placement = placement;
  // The random draw comes last, so a show refused for the first two reasons does not use up a
  // random number.
  if (!unit.loaded || showing || Chance(settings.displayFailRate)) {
    // Reported from the next update, as an SDK reports from its own event loop.
    failing = &unit;
    return;
  }
  // One load serves one show; another needs a new load.
  unit.loaded = false;
  unit.shownTime = 0;
  unit.rewardGiven = false;
  showing = &unit;
  Log::Info(std::string("AdSdkStandIn: showing ") + (unit.interstitial ? "interstitial" : "rewarded"));
  // Revenue is reported inside this call, before it returns, not from Update.
  auto& paid = unit.interstitial ? callbacks.interstitialRevenuePaid : callbacks.rewardedRevenuePaid;
  if (paid) paid(Info(unit));
}

void AdSdkStandIn::ShowInterstitial(const std::string& adUnitId, const std::string& placement) {
  Show(interstitial, adUnitId, placement);
}

void AdSdkStandIn::ShowRewarded(const std::string& adUnitId) { Show(rewarded, adUnitId, ""); }

void AdSdkStandIn::ShowMediationDebugger() { Log::Info("AdSdkStandIn: mediation debugger (stand-in, nothing to show)"); }
void AdSdkStandIn::ShowCreativeDebugger() { Log::Info("AdSdkStandIn: creative debugger (stand-in, nothing to show)"); }

void AdSdkStandIn::Update(float dt) {
  if (initializing) {
    initTimer -= dt;
    if (initTimer <= 0) initializing = false, initialized = true;
  }
  // Load and banner requests made before initialisation are kept, but their time does not run yet.
  if (!initialized) return;
  if (bannerLoadedPending) {
    // Cleared before the callbacks, so that a banner created from inside one is reported on the
    // next update.
    bannerLoadedPending = false;
    if (callbacks.bannerLoaded) callbacks.bannerLoaded(AdInfo{bannerUnit, "StandInNetwork", "", 0});
    if (callbacks.bannerRevenuePaid) callbacks.bannerRevenuePaid(AdInfo{bannerUnit, "StandInNetwork", "", settings.revenue});
  }
  for (Unit* u : {&interstitial, &rewarded}) {
    if (!u->loading) continue;
    u->loadTimer -= dt;
    if (u->loadTimer > 0) continue;
    u->loading = false;
    // The counter is shared by both units and moves when a load ends. With failFirstLoads = 2, the
    // results numbered 0 and 1 fail without a random draw, and number 2 is the first to depend on
    // fillRate.
    bool filled = loadsStarted++ >= settings.failFirstLoads && Chance(settings.fillRate);
    if (filled) {
      u->loaded = true;
    } else {
      auto& failed = u->interstitial ? callbacks.interstitialLoadFailed : callbacks.rewardedLoadFailed;
      if (failed) failed(u->adUnitId);
    }
  }
  if (failing) {
    // Emptied before the callback runs, so a show that fails inside it is kept for the next
    // update.
    Unit* u = std::exchange(failing, nullptr);
    auto& failed = u->interstitial ? callbacks.interstitialDisplayFailed : callbacks.rewardedDisplayFailed;
    if (failed) failed(Info(*u));
  }
  if (showing) {
    showing->shownTime += dt;
    // The reward is checked before the automatic close: with the defaults, a single 5 s step
    // passes both 2 s and 3 s, and still pays out before it closes.
    if (!showing->interstitial && !showing->rewardGiven && showing->shownTime >= settings.rewardSeconds) {
      showing->rewardGiven = true;
      if (callbacks.rewardReceived) callbacks.rewardReceived(Info(*showing));
    }
    // Nobody can press close without a window.
    if (!Gui::IsInitialized() && showing->shownTime >= settings.autoCloseSeconds) PressClose();
  }
}

void AdSdkStandIn::PressClose() {
  if (!showing) return;
  // `showing` is cleared before the hidden callback, which may therefore start the next show at
  // once.
  Unit* u = std::exchange(showing, nullptr);
  Log::Info(std::string("AdSdkStandIn: closed ") + (u->interstitial ? "interstitial" : "rewarded"));
  // The placeholder is gone but its owner is not told, which leaves AdService waiting until its
  // emergency button is pressed.
  if (!settings.reportEnd) return;
  auto& hidden = u->interstitial ? callbacks.interstitialHidden : callbacks.rewardedHidden;
  if (hidden) hidden(Info(*u));
}

// A click leaves the advertisement open and may be repeated; AdService filters the repeats.
void AdSdkStandIn::Click() {
  if (!showing) return;
  auto& clicked = showing->interstitial ? callbacks.interstitialClicked : callbacks.rewardedClicked;
  if (clicked) clicked(Info(*showing));
}

void AdSdkStandIn::Draw() {
  if (!Gui::IsInitialized()) return;
  ImGuiIO& io = ImGui::GetIO();
  ImVec2 size = io.DisplaySize;
  // A full-screen advertisement covers the banner.
  if (bannerVisible && !showing) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    // The box fits its text at the window's font scale, and never less than a phone banner's 320 x 50.
    const char* label = "Banner advertisement (stand-in)";
    ImVec2 text = ImGui::CalcTextSize(label);
    float w = std::max(320.0f, text.x + 20), h = std::max(50.0f, text.y + 20);
    // Centred on the bottom edge: on a 1080 x 1920 display with a 320 x 50 box, it spans (380,
    // 1870) to (700, 1920).
    ImVec2 b0(size.x * 0.5f - w / 2, size.y - h), b1(size.x * 0.5f + w / 2, size.y);
    dl->AddRectFilled(b0, b1, ImGui::GetColorU32(ImVec4(bannerColor.r, bannerColor.g, bannerColor.b, bannerColor.a)));
    dl->AddText(ImVec2(size.x * 0.5f - text.x / 2, b0.y + (h - text.y) / 2), IM_COL32(30, 30, 30, 255), label);
  }
  if (!showing) return;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(size);
  ImGui::SetNextWindowBgAlpha(0.92f);
  ImGui::Begin("##advertisement", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::SetCursorPos(ImVec2(20, size.y * 0.3f));
  ImGui::Text(showing->interstitial ? "Interstitial advertisement" : "Rewarded advertisement");
  ImGui::SetCursorPosX(20);
  ImGui::TextDisabled("A stand-in of the mediation SDK");
  if (!showing->interstitial) {
    ImGui::SetCursorPosX(20);
    // Adding 0.49 before printing whole seconds rounds the countdown up: 1.1 s left becomes 1.59
    // and reads 2, while 0 s left reads 0.
    if (showing->rewardGiven)
      ImGui::Text("Reward granted");
    else
      ImGui::Text("Reward in %.0f s", std::max(0.0f, settings.rewardSeconds - showing->shownTime) + 0.49f);
  }
  ImGui::SetCursorPos(ImVec2(20, size.y * 0.5f));
  if (ImGui::Button("Visit the advertiser", ImVec2(size.x - 40, 60))) Click();
  ImGui::SetCursorPos(ImVec2(size.x - 110, 20));
  // The press is acted on after End, so the window is complete before the hidden callback runs.
  bool close = ImGui::Button("Close", ImVec2(90, 50));
  ImGui::End();
  if (close) PressClose();
}

}  // namespace Velbo::HyperCasual
