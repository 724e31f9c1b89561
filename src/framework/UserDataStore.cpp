#include "framework/UserDataStore.h"

namespace Velbo::HyperCasual {

bool UserDataStore::Read(float defaultUrpDpi) {
  bool stored = Prefs().HasKey(Key);
  std::string text = Prefs().GetString(Key, "");
  Log::Info("SaveData: " + text);
  std::string salvagedUserData;
  if (!text.empty()) {
    try {
      Json json = ParseJsonText(text, Key);
      if (auto it = json.is_object() ? json.find("userData") : json.end(); it != json.end() && it->is_string())
        salvagedUserData = it->get<std::string>();
      if (!json.is_null()) {
        if (!json.is_object()) throw SerializationError("SystemService.SaveData: the record is not a JSON object");
        // Older writers stored absent strings, and numbers that were not finite, as null; they
        // read as absent.
        RemoveNulls(json);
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
  // The game's progress is its own record: a fault elsewhere in the service's record must not
  // take it along.
  if (!salvagedUserData.empty()) {
    record.userData = std::move(salvagedUserData);
    Log::Warning("SystemService: the game's data is kept from the unreadable record.");
  }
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

bool UserDataStore::RemoveNulls(Json& json) {
  bool removed = false;
  if (json.is_object()) {
    for (auto it = json.begin(); it != json.end();) {
      if (it->is_null()) {
        it = json.erase(it);
        removed = true;
      } else {
        removed |= RemoveNulls(*it);
        ++it;
      }
    }
  } else if (json.is_array()) {
    for (Json& e : json) removed |= RemoveNulls(e);
  }
  return removed;
}

void UserDataStore::KeepUnreadable(const char* backupKey, const std::string& text) {
  Prefs().SetString(backupKey, text);
  Prefs().Save();
  Log::Error(std::string("SystemService: unreadable data kept under \"") + backupKey + "\" (" +
             std::to_string(text.size()) + " characters); starting fresh.");
}

}  // namespace Velbo::HyperCasual
