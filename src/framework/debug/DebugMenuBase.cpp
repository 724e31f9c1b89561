/*
 * Builds the debug menu's texts and draws it with ImGui, passing switches and button presses on to
 * the system service. ManualStart must come first, since the other methods use the service pointer
 * it stores. Test groups are read once there, version text is rebuilt on each Show, and the
 * resolution is refreshed by Show and periodically by ManualUpdate. Draw only displays these
 * cached texts, but reads the render settings and frame history live.
 */
#include "framework/debug/DebugMenuBase.h"

#include <SDL.h>
#include <imgui.h>

#include <cstdio>

#include "engine/Log.h"
#include "engine/input/Screen.h"
#include "engine/render/Gui.h"
#include "framework/SystemService.h"
#include "framework/analytics/CpiTestKit.h"
#include "framework/debug/FpsView.h"

namespace Velbo {

namespace {
#ifdef TW_BUILD_COMMIT
// The build must define the macro as a quoted string.
constexpr const char* kBuildCommit = TW_BUILD_COMMIT;
#else
constexpr const char* kBuildCommit = "unknown commit";
#endif
}  // namespace

void DebugMenuBase::ManualStart(HyperCasual::SystemService* service) {
  systemService = service;
  // Resets only the menu's own flags; the service isn't told.
  fpsToggle = false;
  lvMoveToggle = false;
  testGroupText.clear();
  // The service must not be null here. A group without a value keeps its line, with nothing after
  // the colon.
  for (int i = 0; i < 6; ++i)
    testGroupText += std::to_string(i) + ": " + systemService->GetTestGroupRawValue(i).value_or("") + "\n";
  Hide();
}

void DebugMenuBase::Show() {
  visible = true;
  versionsText = "app: " + HyperCasual::CpiTestKit::ApplicationVersion() + "\nbuild: " +
                 std::to_string(systemService->BuildVersion()) + " (" + kBuildCommit + ")" +
                 "\nengine: Tensewalk engine, ImGui " + IMGUI_VERSION +
                 ", SDL " + std::to_string(SDL_MAJOR_VERSION) + "." + std::to_string(SDL_MINOR_VERSION) + "." +
                 std::to_string(SDL_PATCHLEVEL);
  RefreshResolution();
}

void DebugMenuBase::RefreshResolution() {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.0f x %.0f %gdpi", (double)Screen::Width(), (double)Screen::Height(),
                systemService->ScreenDpi());
  resolutionText = buf;
}

void DebugMenuBase::ManualUpdate(long frameCount) {
  // Runs for a hidden menu too, at frames 0, 64, 128 and so on.
  if (frameCount % 64 == 0) RefreshResolution();
}

void DebugMenuBase::SetFpsToggle(bool on) {
  fpsToggle = on;
  systemService->SetEnableFpsView(on);
}

void DebugMenuBase::SetLevelMoveToggle(bool on) {
  lvMoveToggle = on;
  systemService->SetEnableLevelMoveDebug(on);
}

void DebugMenuBase::Draw() {
  if (!visible || !Gui::IsInitialized()) return;
  ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(size.x * 0.05f, size.y * 0.12f));
  // A height of 0 lets ImGui fit the window to its content. On a display 1000 wide, the window
  // starts at 50 and spans 900, leaving equal margins.
  ImGui::SetNextWindowSize(ImVec2(size.x * 0.9f, 0));
  ImGui::Begin("Debug menu", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize);
  ImGui::TextUnformatted(versionsText.c_str());
  ImGui::Separator();
  ImGui::TextUnformatted(resolutionText.c_str());
  ImGui::Text("render %d x %d, msaa %d, cascades %s", systemService->RenderWidth(), systemService->RenderHeight(),
              systemService->MsaaSamples(), systemService->ShadowCascaded() ? "on" : "off");
  ImGui::Separator();
  ImGui::TextUnformatted("A/B test groups");
  ImGui::TextUnformatted(testGroupText.c_str());
  ImGui::Separator();
  // The frame-time record runs whether the overlay is shown or not.
  if (const HyperCasual::FpsView* frames = systemService->GetFpsView())
    ImGui::PlotLines("frame ms", frames->History().data(), (int)frames->History().size(), frames->Head(), nullptr, 0,
                     50, ImVec2(size.x * 0.6f, 80));
  // Checkbox writes straight into its bool, so it gets copies; a change then goes through the
  // setter, which also informs the service.
  bool fps = fpsToggle, lv = lvMoveToggle;
  if (ImGui::Checkbox("Frame-time overlay", &fps)) SetFpsToggle(fps);
  if (ImGui::Checkbox("Level move buttons", &lv)) SetLevelMoveToggle(lv);
  if (ImGui::Button("Mediation debugger")) {
    systemService->ShowMediationDebugger();
    Log::Info("Show MediationDebugger");
  }
  ImGui::SameLine();
  if (ImGui::Button("Creative debugger")) {
    systemService->ShowCreativeDebugger();
    Log::Info("Show CreativeDebugger");
  }
  // Hiding takes effect at the next Draw; the current window must still reach End.
  if (ImGui::Button("Close", ImVec2(-1, 50))) Hide();
  ImGui::End();
}

}  // namespace Velbo
