#include "engine/Preferences.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/AtomicFile.h"
#include "engine/DataDirectory.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {
std::unique_ptr<Preferences>& SharedSlot() {
  static std::unique_ptr<Preferences> shared;
  return shared;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}
}  // namespace

Preferences::Preferences(fs::path f) : file(std::move(f)) { Load(); }

Preferences& Preferences::Shared() {
  auto& slot = SharedSlot();
  if (!slot) slot = std::make_unique<Preferences>(DataDirectory::Path() / kFileName);
  return *slot;
}

bool Preferences::SaveShared() { return !SharedSlot() || SharedSlot()->Save(); }

void Preferences::ResetShared() { SharedSlot().reset(); }

namespace {
// The JSON object in `file`; false with the reason when it cannot be read or is no object.
bool ReadObject(const fs::path& file, Json& out, std::string& reason) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!in && !in.eof()) {
    reason = "cannot be read";
    return false;
  }
  try {
    Json parsed = ParseJsonText(ss.str(), file.string());
    if (parsed.is_object()) {
      out = std::move(parsed);
      return true;
    }
    reason = std::string("holds ") + parsed.type_name() + " instead of an object";
  } catch (const SerializationError& e) {
    reason = e.what();
  }
  return false;
}
}  // namespace

void Preferences::Load() {
  // Leftovers of a save that was cut short; the file itself is still the last complete one.
  AtomicFile::RemoveLeftovers(file);
  AtomicFile::RemoveLeftovers(AtomicFile::BackupOf(file));
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  std::string reason;
  if (ReadObject(file, values, reason)) return;
  // Keep the unreadable file for inspection instead of overwriting it at the next save.
  fs::path kept = file;
  kept += ".corrupt-" + UtcStamp();
  fs::rename(file, kept, ec);
  fs::path backup = AtomicFile::BackupOf(file);
  std::string backupReason;
  if (fs::exists(backup, ec) && ReadObject(backup, values, backupReason)) {
    // The next save writes the backup's contents back as the file.
    dirty = true;
    Log::Error("Preferences file " + file.string() + " is unreadable (" + reason + "); kept as " +
               kept.filename().string() + ", starting from the previous save " + backup.filename().string());
    return;
  }
  values = Json::object();
  Log::Error("Preferences file " + file.string() + " is unreadable (" + reason + "); kept as " +
             kept.filename().string() + ", starting with empty preferences");
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values.find(key);
  return it != values.end() && it->is_string() ? it->get<std::string>() : defaultValue;
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
  auto it = values.find(key);
  return it != values.end() && it->is_number_integer() ? it->get<int>() : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
  auto it = values.find(key);
  return it != values.end() && it->is_number() ? it->get<float>() : defaultValue;
}

void Preferences::SetString(const std::string& key, const std::string& value) {
  values[key] = value;
  dirty = true;
}

void Preferences::SetInt(const std::string& key, int value) {
  values[key] = value;
  dirty = true;
}

void Preferences::SetFloat(const std::string& key, float value) {
  // JSON has no infinities or NaN.
  if (!std::isfinite(value)) Log::Warning("Preferences: a value that is not finite is stored as 0 for key " + key);
  values[key] = std::isfinite(value) ? serialization_detail::FloatToJsonDouble(value) : 0.0;
  dirty = true;
}

bool Preferences::HasKey(const std::string& key) const { return values.contains(key); }

void Preferences::DeleteKey(const std::string& key) {
  if (values.erase(key) > 0) dirty = true;
}

void Preferences::DeleteAll() {
  if (!values.empty()) dirty = true;
  values = Json::object();
}

bool Preferences::Save() {
  std::error_code ec;
  if (!dirty && fs::exists(file, ec)) return true;
  if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
  std::string error;
  // A string that is not UTF-8 has no JSON form: its bad bytes are written as U+FFFD, so that one
  // such value can neither stop every later save nor leave a file that cannot be read.
  std::string text = values.dump(1, '\t', false, Json::error_handler_t::replace);
  if (!AtomicFile::WriteKeepingBackup(file, text, &error)) {
    Log::Error("Preferences not saved: " + error);
    return false;
  }
  dirty = false;
  return true;
}
