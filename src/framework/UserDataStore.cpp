#include "framework/UserDataStore.h"

namespace Velbo::HyperCasual {

bool UserDataStore::Read(float defaultUrpDpi) {
  bool stored = Prefs().HasKey(Key);
  std::string text = Prefs().GetString(Key, "");
  Log::Info("SaveData: " + text);
  if (!text.empty()) {
    try {
      Json json = ParseJsonText(text, Key);
      if (!json.is_null()) {
        if (!json.is_object()) throw SerializationError("SystemService.SaveData: the record is not a JSON object");
        // Older writers stored absent strings as null; they read as empty.
        for (const char* key : {"firstOpenTime", "userData"}) {
          auto it = json.find(key);
          if (it != json.end() && it->is_null()) json.erase(it);
        }
        SystemServiceSaveData read;
        FromJson(json, read, "SystemService.SaveData");
        read.ApplyReadFixUps(defaultUrpDpi);
        record = std::move(read);
        return true;
      }
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  if (stored) KeepUnreadable(UnreadableRecordKey, text);
  record = SystemServiceSaveData(defaultUrpDpi, false);
  return false;
}

bool UserDataStore::Save() {
  std::string text;
  try {
    text = ToJson(record).dump();
  } catch (const std::exception& e) {
    // A value with no JSON form (a number that is not finite): the stored record stays as it was.
    Log::Exception(e);
    return false;
  }
  Prefs().SetString(Key, text);
  return Prefs().Save();
}

void UserDataStore::KeepUnreadable(const char* backupKey, const std::string& text) {
  Prefs().SetString(backupKey, text);
  Prefs().Save();
  Log::Error(std::string("SystemService: unreadable data kept under \"") + backupKey + "\" (" +
             std::to_string(text.size()) + " characters); starting fresh.");
}

}  // namespace Velbo::HyperCasual
