#pragma once
// The player's key-value preferences: one JSON object in a file of the data folder, changed in
// memory and written by Save() in one atomic replacement. Shared() is the game's store.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Serialization.h"

class Preferences {
 public:
  static constexpr const char* kFileName = "prefs.json";

  // Loads `file` when it exists. An unreadable file is kept beside it as
  // "<name>.corrupt-<UTC time>" and logged as an error (naming the file and the reason); the store
  // then starts from the previous save kept as "<name>.bak" when that is readable, else empty.
  explicit Preferences(std::filesystem::path file);

  // The store in DataDirectory::Path(), opened on first use.
  static Preferences& Shared();
  // Saves the shared store if it was opened (at exit); true when there was nothing to do.
  static bool SaveShared();
  // Forgets the shared store (tests, or after the data folder changed); unsaved changes are lost.
  static void ResetShared();

  // A value of another type than asked for counts as absent and gives the default.
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  void SetString(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the store now if it changed since the last save, keeping the file it replaces as
  // "<name>.bak"; false (logged) when writing failed, in which case the previous file stays as it was.
  bool Save();
  const std::filesystem::path& File() const { return file; }

 private:
  void Load();

  std::filesystem::path file;
  Json values = Json::object();
  bool dirty = false;
};
