#pragma once
// Assets by resource path ("Men/Default", "LevelTables/27") under one assets folder, loaded on
// first use and cached. A missing resource gives nullptr and an error line in the log.
//
// The folder is, in this order: the one given to SetRoot; the environment variable TW_ASSETS;
// "assets" beside the executable (an installed game); the source tree's "assets" given at
// build time through SetBuildSourceDir; else the nearest "assets" folder above the
// executable (a build directory inside the source tree).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Template;

class Resources {
 public:
  static void SetRoot(const std::filesystem::path& assetsFolder);
  static void SetBuildSourceDir(const std::filesystem::path& sourceDir);
  // The assets folder, found on first use by the order above.
  static const std::filesystem::path& Root();

  // Text of "path" itself, else of "path.json", else of "path.txt".
  static std::shared_ptr<const std::string> LoadText(const std::string& path);
  // The template at "path.json" (or "path" when it already ends in ".json"). A file that is
  // not valid JSON raises SerializationError; it is not cached, so a fixed file loads later.
  static std::shared_ptr<const Template> LoadTemplate(const std::string& path);

  // File of a resource path tried with each extension in turn ("" = the path as it is), in the
  // assets folder, then in the build tree's folder of generated assets; empty when none exists
  // or the path is not allowed. Audio and image loaders build on this.
  static std::filesystem::path Resolve(const std::string& path, const std::vector<std::string>& extensions);
  // A resource path must be relative, use '/' and stay inside the assets folder (no "..").
  static bool IsValidPath(const std::string& path);

  // Drops every cached resource; objects already handed out stay valid for their holders.
  static void UnloadAll();
};
