#pragma once
// The system service's persisted record in the preferences, and the store of the game's own
// serialisable record inside it. Unreadable stored text is kept under a backup key, never dropped.
#include <string>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Serialization.h"
#include "framework/SystemServiceSaveData.h"

namespace Velbo::HyperCasual {

class UserDataStore {
 public:
  static constexpr const char* Key = "Velbo.HyperCasual.SystemService.SaveData";
  // Where a record that could not be read is kept before a fresh one replaces it.
  static constexpr const char* UnreadableRecordKey = "Velbo.HyperCasual.SystemService.SaveData.Unreadable";
  // Where unreadable game data is kept before the game's next save replaces it.
  static constexpr const char* UnreadableUserDataKey = "Velbo.HyperCasual.SystemService.SaveData.UnreadableUserData";

  // Without a store given, the shared preferences are used from the first read or write on.
  explicit UserDataStore(Preferences* preferences = nullptr) : preferences(preferences) {}
  void SetPreferences(Preferences& p) { preferences = &p; }

  // Reads the stored record; true when one was read. Otherwise the record is a first start's
  // (defaultUrpDpi, no cascades), and any unreadable text is kept under UnreadableRecordKey.
  bool Read(float defaultUrpDpi);
  // Writes the whole record and flushes the preferences; false (logged) when the write failed.
  bool Save();

  SystemServiceSaveData& Record() { return record; }
  const SystemServiceSaveData& Record() const { return record; }
  Preferences& Prefs() { return preferences ? *preferences : Preferences::Shared(); }

  template <class T>
  bool SaveUserData(const T& data) {
    std::string text;
    try {
      FieldWriter writer;
      text = writer.Write(data, "userData").dump();
    } catch (const std::exception& e) {
      Log::Exception(e);
      return false;
    }
    record.userData = std::move(text);
    // A failed write keeps the new text in memory, so the next successful save still stores it.
    return Save();
  }

  template <class T>
  T LoadUserData() {
    if (record.userData.empty()) return T();
    Json json;
    try {
      json = ParseJsonText(record.userData, std::string(Key) + " userData");
      if (json.is_null()) return T();
      return ReadUserData<T>(json);
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
    // Earlier versions wrote a number that was not finite as null, which no reader takes: such
    // a value counts as absent (the default), so that the rest of the progress survives.
    if (RemoveNulls(json)) {
      try {
        T data = ReadUserData<T>(json);
        Log::Warning("SystemService: userData read with its null values taken as absent.");
        return data;
      } catch (const std::exception&) {
      }
    }
    KeepUnreadable(UnreadableUserDataKey, record.userData);
    return T();
  }

  bool HasUserData() const { return !record.userData.empty(); }

 private:
  template <class T>
  static T ReadUserData(const Json& json) {
    T data;
    FieldReader reader(json);
    reader.Read(json, data, "userData");
    return data;
  }
  // Erases every null member of the objects in `json`; true when there was one.
  static bool RemoveNulls(Json& json);
  void KeepUnreadable(const char* backupKey, const std::string& text);

  Preferences* preferences;
  SystemServiceSaveData record;
};

}  // namespace Velbo::HyperCasual
