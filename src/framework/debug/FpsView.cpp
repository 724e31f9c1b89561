/*
 * Smooths frame times into an average and a spike-weighted rate, and draws them with a graph.
 * ManualUpdate feeds the averages and the ring buffer whether or not the view is visible, and Text
 * and Draw only read them.
 */
#include "framework/debug/FpsView.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/Screen.h"
#include "engine/render/Gui.h"
#include "framework/SystemService.h"

namespace Velbo::HyperCasual {

void FpsView::Show(SystemService* service) {
  systemService = service;
  visible = true;
}

void FpsView::ManualUpdate(float dt) {
  // Share of the new frame in the averages: 0 freezes them, 1 keeps only the latest frame.
  float k = std::clamp(interpolation, 0.0f, 1.0f);
  frameTime += (dt - frameTime) * k;
  frameTimePowered += (std::pow(dt, spikePower) - frameTimePowered) * k;
  history[head] = dt * 1000;
  // After the step, head points at the oldest entry, the next to be overwritten.
  head = (head + 1) % (int)history.size();
}

std::string FpsView::Text() const {
  float avg = frameTime > 0 ? 1 / frameTime : 0;
  // The root undoes the power. With the defaults, one 100 ms frame after steady 10 ms frames gives
  // an average near 69 but a spike rate near 14.5.
  float spike = frameTimePowered > 0 ? 1 / std::pow(frameTimePowered, 1 / spikePower) : 0;
  char buf[256];
  std::snprintf(buf, sizeof buf, "AVG: %.1f\nSPK: %.1f\n%.0fx%.0f(%g)\nadT: %.1f\naa%d cs%s", avg, spike,
                (double)Screen::Width(), (double)Screen::Height(), systemService ? systemService->ScreenDpi() : 0.0f,
                systemService ? systemService->InterstitialTimer() : 0.0f, systemService ? systemService->MsaaSamples() : 1,
                systemService && systemService->ShadowCascaded() ? "1" : "0");
  return buf;
}

void FpsView::Draw() const {
  if (!visible || !Gui::IsInitialized()) return;
  ImGui::SetNextWindowPos(ImVec2(8, 8));
  ImGui::SetNextWindowBgAlpha(0.6f);
  ImGui::Begin("##fpsView", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
  ImGui::TextUnformatted(Text().c_str());
  ImGui::PlotLines("##frames", history.data(), (int)history.size(), head, "ms", 0, 50, ImVec2(200, 50));
  ImGui::End();
}

}  // namespace Velbo::HyperCasual
