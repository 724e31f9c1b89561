#include "engine/render/Gui.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cfloat>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"
#include "engine/render/Window.h"

namespace {
struct GuiState {
  Window* window = nullptr;
  bool japanese = false;
};
GuiState state;
}  // namespace

std::string Gui::FindFontPath() {
  namespace fs = std::filesystem;
  std::vector<fs::path> roots;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) roots.emplace_back(fs::path(xdg) / "fonts");
  if (const char* home = std::getenv("HOME"); home && *home) {
    roots.emplace_back(fs::path(home) / ".local/share/fonts");
    roots.emplace_back(fs::path(home) / ".fonts");
  }
  roots.emplace_back("/usr/local/share/fonts");
  roots.emplace_back("/usr/share/fonts");
  std::error_code ec;
  for (const auto& root : roots) {
    for (const char* sub : {"opentype/ipafont-gothic/ipag.ttf", "truetype/ipafont-gothic/ipag.ttf", "ipag.ttf"})
      if (fs::is_regular_file(root / sub, ec)) return (root / sub).string();
  }
  // Packagers differ in folder names; look deeper before giving up.
  for (const auto& root : roots) {
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->path().filename() == "ipag.ttf") return it->path().string();
    }
  }
  return "";
}

bool Gui::Init(Window& window, float fontSize) {
  if (state.window) return state.window == &window;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no layout file next to the game
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.Context()) ||
      !ImGui_ImplOpenGL3_Init(window.GlslVersion())) {
    Log::Error("Gui: the ImGui back ends did not start");
    ImGui::DestroyContext();
    return false;
  }
  state.window = &window;
  state.japanese = false;
  // The atlas is built here rather than in the first frame, so that its cost falls at start-up
  // and a font that cannot be used is replaced at once.
  std::string font = FindFontPath();
  if (!font.empty() && io.Fonts->AddFontFromFileTTF(font.c_str(), fontSize, nullptr, io.Fonts->GetGlyphRangesJapanese()) &&
      io.Fonts->Build()) {
    state.japanese = true;
  } else {
    Log::Warning(font.empty() ? "Gui: IPA Gothic (fonts-ipafont-gothic) not found; Japanese text will not show"
                              : "Gui: cannot use " + font + "; Japanese text will not show");
    io.Fonts->Clear();
    ImFontConfig config;
    config.SizePixels = fontSize;
    io.Fonts->AddFontDefault(&config);
    io.Fonts->Build();
  }
  return true;
}

bool Gui::IsInitialized() { return state.window != nullptr; }
bool Gui::HasJapaneseFont() { return state.japanese; }

void Gui::ProcessEvent(const SDL_Event& event) {
  if (state.window) ImGui_ImplSDL2_ProcessEvent(&event);
}

void Gui::NewFrame(float deltaTime, Vector2 pointerPosition, bool pointerDown) {
  if (!state.window) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The SDL back end has just read SDL's own mouse state; the game's pointer replaces it.
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = deltaTime > 0.0f ? deltaTime : 1e-4f;
  io.MousePos = pointerPosition.x < 0 || pointerPosition.y < 0 ? ImVec2(-FLT_MAX, -FLT_MAX)
                                                               : ImVec2(pointerPosition.x, pointerPosition.y);
  for (bool& down : io.MouseDown) down = false;
  io.MouseDown[0] = pointerDown;
  ImGui::NewFrame();
}

void Gui::Render() {
  if (!state.window) return;
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Gui::Shutdown() {
  if (!state.window) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  state = GuiState{};
}
