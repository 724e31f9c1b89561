/*
 * Finds asset files and keeps their loaded contents in one state shared by the whole process. A
 * load looks in its cache first, then has Resolve check the path and try file names under Root(),
 * and stores what it read. The root is searched for once and then kept, so the build source folder
 * must be set before the first lookup to have an effect.
 */
#include "engine/Resources.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/Log.h"
#include "engine/Template.h"

namespace fs = std::filesystem;

namespace {
struct ResourceState {
  fs::path root;
  bool rootFound = false;
  // The source tree this was built from, so that tests and tools built outside it still find the
  // assets; callers may point it elsewhere.
#ifdef TW_SOURCE_DIR
  fs::path buildSourceDir = TW_SOURCE_DIR;
#else
  fs::path buildSourceDir;
#endif
  // Both caches use the path exactly as requested, so "X" and "X.json" are separate entries even
  // when they come from one file.
  std::map<std::string, std::shared_ptr<const std::string>> texts;
  std::map<std::string, std::shared_ptr<const Template>> templates;
};
ResourceState& State() {
  static ResourceState s;
  return s;
}

// Empty when SDL cannot tell the folder. SDL allocates the string, so it is copied and then freed
// here.
fs::path ExecutableDir() {
  // SDL answers without being initialised, on desktop and Android alike.
  char* base = SDL_GetBasePath();
  if (!base) return {};
  fs::path p(base);
  SDL_free(base);
  return p;
}

// The error_code overload turns a failed check into false instead of an exception.
bool IsDir(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

fs::path FindRoot(const fs::path& buildSourceDir) {
  // Taken without checking that the folder exists; an empty value counts as unset.
  if (const char* env = std::getenv("TW_ASSETS"); env && *env) return fs::path(env);
  fs::path exe = ExecutableDir();
  if (IsDir(exe / "assets")) return exe / "assets";
  if (IsDir(buildSourceDir / "assets")) return buildSourceDir / "assets";
  // SDL's path ends in a separator, so the first parent_path() only strips that: "/opt/game/bin/"
  // gives "/opt/game/bin", then "/opt/game".
  for (fs::path p = exe.parent_path(); !p.empty(); p = p.parent_path()) {
    if (IsDir(p / "assets")) return p / "assets";
    // The parent of a filesystem root is the root itself, which would loop forever.
    if (p == p.parent_path()) break;
  }
  // Nothing was found, but the caller still gets a definite path to look under.
  return exe / "assets";
}

// Returns false only when the file cannot be opened; an empty file gives an empty string and true.
bool ReadFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a shorter string.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

void Resources::SetRoot(const fs::path& assetsFolder) {
  auto& s = State();
  s.root = assetsFolder;
  s.rootFound = true;
  // Cache keys do not include the root, so old entries would hide the new folder's files.
  UnloadAll();
}

void Resources::SetBuildSourceDir(const fs::path& sourceDir) { State().buildSourceDir = sourceDir; }

const fs::path& Resources::Root() {
  auto& s = State();
  if (!s.rootFound) {
    s.root = FindRoot(s.buildSourceDir);
    s.rootFound = true;
  }
  return s.root;
}

bool Resources::IsValidPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
      path.find('\0') != std::string::npos)
    return false;
  size_t start = 0;
  // With a trailing slash, start equals the size; the last part is then empty and substr is still
  // valid.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Only a whole part counts: "Men/../x" is refused, "a..b" is allowed.
    if (part == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // Refuses drive prefixes such as "C:" where the platform has them.
  return !fs::path(path).has_root_name();
}

fs::path Resources::Resolve(const std::string& path, const std::vector<std::string>& extensions) {
  if (!IsValidPath(path)) {
    Log::Error("Resource path not allowed (it must stay inside the assets folder): " + path);
    return {};
  }
  for (auto& ext : extensions) {
    // The extension is appended to the text, not substituted, so a dot inside a name survives.
    fs::path file = Root() / (path + ext);
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
  }
#ifdef TW_BUILD_ASSETS_DIR
  // Assets made at build time (the synthesised sounds) are looked for in the build tree next.
  for (auto& ext : extensions) {
    fs::path file = fs::path(TW_BUILD_ASSETS_DIR) / (path + ext);
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
  }
#endif
  return {};
}

std::shared_ptr<const std::string> Resources::LoadText(const std::string& path) {
  auto& s = State();
  if (auto it = s.texts.find(path); it != s.texts.end()) return it->second;
  fs::path file = Resolve(path, {"", ".json", ".txt"});
  std::string text;
  // A miss is not cached, so each further request searches and logs again.
  if (file.empty() || !ReadFile(file, text)) {
    Log::Error("Resource not found: " + path);
    return nullptr;
  }
  auto result = std::make_shared<const std::string>(std::move(text));
  s.texts[path] = result;
  return result;
}

std::shared_ptr<const Template> Resources::LoadTemplate(const std::string& path) {
  auto& s = State();
  if (auto it = s.templates.find(path); it != s.templates.end()) return it->second;
  fs::path file = Resolve(path, {EndsWith(path, ".json") ? "" : ".json"});
  std::string text;
  if (file.empty() || !ReadFile(file, text)) {
    Log::Error("Template not found: " + path);
    return nullptr;
  }
  auto result = std::make_shared<const Template>(Template::Parse(text, path));
  s.templates[path] = result;
  return result;
}

// The chosen root stays; the next load of a path reads its file again.
void Resources::UnloadAll() {
  auto& s = State();
  s.texts.clear();
  s.templates.clear();
}
