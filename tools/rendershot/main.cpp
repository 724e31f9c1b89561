// Renders the test scene once and writes it as a PNG; works without a display through SDL's
// offscreen driver. Usage: rendershot [out.png] [width] [height] [--gles] [--gui] [--msaa N]
// [--frames N] (renders N frames first and reports the mean time of one).
#include <imgui.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../apps/tensewalk/TestScene.h"
#include "engine/Log.h"
#include "engine/render/Gui.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

int main(int argc, char** argv) {
  std::string out = "rendershot.png";
  int size[2] = {960, 540}, sized = 0;
  Window::Options options;
  options.vsync = false;
  options.hidden = true;
  bool gui = false;
  int timedFrames = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--gles")) options.gles = true;
    else if (!std::strcmp(argv[i], "--gui")) gui = true;
    else if (!std::strcmp(argv[i], "--msaa") && i + 1 < argc) options.msaaSamples = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) timedFrames = std::atoi(argv[++i]);
    else if (argv[i][0] >= '0' && argv[i][0] <= '9' && sized < 2) size[sized++] = std::atoi(argv[i]);
    else out = argv[i];
  }
  auto window = Window::Create(size[0], size[1], "rendershot", options);
  if (!window) return 2;
  auto renderer = Renderer::Create(*window);
  if (!renderer) return 3;
  auto scene = BuildTestScene();
  if (timedFrames > 0) {
    Uint64 start = SDL_GetPerformanceCounter();
    for (int i = 0; i < timedFrames; ++i) {
      renderer->Render(scene.get(), FindCamera(scene.get()), window->Width(), window->Height());
      window->Swap();
    }
    std::vector<uint8_t> sync;
    Renderer::ReadPixels(1, 1, sync);  // waits for the GPU to finish
    double ms = (double)(SDL_GetPerformanceCounter() - start) * 1000.0 / (double)SDL_GetPerformanceFrequency();
    Log::Info("rendershot: " + std::to_string(ms / timedFrames) + " ms per frame over " + std::to_string(timedFrames) +
              " frames");
  }
  bool guiOn = gui && Gui::Init(*window);
  // ImGui sizes auto-sized windows in their first frame and shows them from the second.
  for (int frame = 0; frame < (guiOn ? 2 : 1); ++frame) {
    renderer->Render(scene.get(), FindCamera(scene.get()), window->Width(), window->Height());
    if (!guiOn) continue;
    Gui::NewFrame(1.0f / 60.0f, {-1, -1}, false);
    ImGui::SetNextWindowPos({16, 16});
    ImGui::Begin("Gui", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Text("Tensewalk 決定ボタン 1,234");
    ImGui::Button("リトライ Retry");
    ImGui::End();
    Gui::Render();
  }
  bool ok = renderer->SavePng(out, window->Width(), window->Height());
  const auto& s = renderer->LastStats();
  Log::Info("rendershot: " + out + " " + std::to_string(window->Width()) + "x" + std::to_string(window->Height()) +
            ", " + std::to_string(s.drawCalls) + " draws, " + std::to_string(s.triangles) + " triangles");
  if (guiOn) Gui::Shutdown();
  return ok ? 0 : 1;
}
