#include "engine/render/Gui.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/Window.h"

namespace {
struct GuiState {
  Window* window = nullptr;
  bool japanese = false;
  float fontSize = 20;
  float fontScale = 1;
  float builtScale = 0;
  ImFont* display = nullptr;
};
GuiState state;

// Reference size of the display font; it is drawn up to about this size.
constexpr float kDisplayFontSize = 64;

// Builds the atlas at the requested scale: the body font (Japanese when installed) first, so that
// it stays ImGui's default, then the display font.
void BuildFonts() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  state.display = nullptr;
  float scale = state.fontScale;
  std::string font = Gui::FindFontPath();
  bool japanese = !font.empty() &&
                  io.Fonts->AddFontFromFileTTF(font.c_str(), state.fontSize * scale, nullptr,
                                               io.Fonts->GetGlyphRangesJapanese());
  if (japanese) {
    // ASCII and Latin-1 (with the no-break space), the apostrophe, the narrow no-break space and
    // the infinity sign: what number texts of every culture need.
    static const ImWchar displayRanges[] = {0x0020, 0x00FF, 0x2019, 0x2019, 0x202F, 0x202F, 0x221E, 0x221E, 0};
    ImFontConfig config;
    config.OversampleH = 2;
    std::string displayFont = Gui::FindDisplayFontPath();
    if (displayFont.empty()) displayFont = font;
    state.display = io.Fonts->AddFontFromFileTTF(displayFont.c_str(), kDisplayFontSize * scale, &config, displayRanges);
  }
  if (!japanese || !state.display || !io.Fonts->Build()) {
    io.Fonts->Clear();
    ImFontConfig config;
    config.SizePixels = state.fontSize * scale;
    io.Fonts->AddFontDefault(&config);
    ImFontConfig large;
    large.SizePixels = kDisplayFontSize * scale;
    state.display = io.Fonts->AddFontDefault(&large);
    io.Fonts->Build();
    japanese = false;
  }
  // IPA Gothic has no narrow no-break space (French digit groups); the no-break space stands in.
  if (!state.display->FindGlyphNoFallback(0x202F) && state.display->FindGlyphNoFallback(0x00A0))
    state.display->AddRemapChar(0x202F, 0x00A0);
  state.japanese = japanese;
  state.builtScale = scale;
}
}  // namespace

namespace {
// A font packed with the game's assets (the web build's reduced copies), or "".
std::string PackedFont(const std::string& name) { return Resources::Resolve("Fonts/" + name, {""}).string(); }
}  // namespace

std::string Gui::FindDisplayFontPath() {
  if (std::string packed = PackedFont("GothicP.ttf"); !packed.empty()) return packed;
  // IPA P Gothic, the proportional sibling in the same package, sets numbers more tightly.
  std::string font = FindFontPath();
  if (font.empty()) return "";
  std::filesystem::path proportional = std::filesystem::path(font).replace_filename("ipagp.ttf");
  std::error_code ec;
  return std::filesystem::is_regular_file(proportional, ec) ? proportional.string() : "";
}

std::string Gui::FindFontPath() {
  namespace fs = std::filesystem;
  if (std::string packed = PackedFont("Gothic.ttf"); !packed.empty()) return packed;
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
  state.fontSize = fontSize;
  // The atlas is built here rather than in the first frame, so that its cost falls at start-up
  // and a font that cannot be used is replaced at once.
  BuildFonts();
  if (!state.japanese)
    Log::Warning(FindFontPath().empty() ? "Gui: IPA Gothic (fonts-ipafont-gothic) not found; Japanese text will not show"
                                        : "Gui: cannot use " + FindFontPath() + "; Japanese text will not show");
  return true;
}

bool Gui::IsInitialized() { return state.window != nullptr; }
bool Gui::HasJapaneseFont() { return state.japanese; }

void Gui::SetFontScale(float scale) {
  // Steps of 1/8 keep a window being dragged larger from rebuilding the atlas every frame.
  if (scale > 0) state.fontScale = std::max(0.25f, std::round(scale * 8) / 8);
}
float Gui::FontScale() { return state.fontScale; }
ImFont* Gui::DisplayFont() { return state.display; }
float Gui::DisplayFontSize() { return kDisplayFontSize * state.builtScale; }

void Gui::ProcessEvent(const SDL_Event& event) {
  if (state.window) ImGui_ImplSDL2_ProcessEvent(&event);
}

void Gui::NewFrame(float deltaTime, Vector2 pointerPosition, bool pointerDown) {
  if (!state.window) return;
  if (state.fontScale != state.builtScale) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    BuildFonts();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The SDL back end has just read SDL's own mouse state; the game's pointer replaces it.
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2((float)state.window->Width(), (float)state.window->Height());
  io.DisplayFramebufferScale = ImVec2(1, 1);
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
