/*
 * Checks how one stored record, which carries the game's own data as text inside it, is written,
 * read back and rescued when damaged. A test opens a Preferences, wraps it in a store and calls
 * Read before it touches the record or the game's data. Opening another Preferences on the same
 * storage stands for a restart and shows what was really written. The later tests plant faulty
 * text first and then look at the values recovered, the log entries and the keys that hold the
 * rejected text.
 */
#include "framework/UserDataStore.h"

#include <gtest/gtest.h>

#include "framework/StorageTestSupport.h"
#include <unistd.h>

#include <cfloat>
#include <filesystem>

using Velbo::HyperCasual::SystemServiceSaveData;
using Velbo::HyperCasual::UserDataStore;

namespace {
// Plays the part of the game's data. Fields hands each member to a visitor under its JSON key, so
// the raw texts in the tests must use these same keys. The initial values are what a failed or
// empty load is compared with.
struct Progress {
  int level = 0;
  double money = 0;
  std::vector<std::string> names;
  bool operator==(const Progress&) const = default;
  template <class V>
  void Fields(V& v) {
    v("level", level);
    v("money", money);
    v("names", names);
  }
};

// Returns the keys in iteration order, without sorting, because the order test compares the
// sequence itself.
std::vector<std::string> Keys(const Json& j) {
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  return keys;
}

class UserDataStoreTest : public StorageTest {
 protected:
  std::unique_ptr<Preferences> Open() { return OpenPreferences(); }
  // Writes text under the record's key without going through the store, which allows content the
  // store would not produce. Call it before opening the Preferences under test, so that one starts
  // from the planted text.
  void StoreRaw(const std::string& text) {
    auto p = Open();
    p->SetString(UserDataStore::Key, text);
    p->Save();
  }
};
}  // namespace

TEST_F(UserDataStoreTest, NothingStoredGivesAFirstStartAndDefaultData) {
  auto prefs = Open();
  UserDataStore store(prefs.get());
  EXPECT_FALSE(store.Read(250));
  EXPECT_FALSE(store.HasUserData());
  EXPECT_EQ(store.LoadUserData<Progress>(), Progress());
  EXPECT_EQ(store.Record().urpDpi, 250);
  EXPECT_EQ(store.Record().msaa, 1);
  EXPECT_FALSE(store.Record().shadowCascadeEnabled);
  EXPECT_FALSE(prefs->HasKey(UserDataStore::UnreadableRecordKey));
}

TEST_F(UserDataStoreTest, SavedUserDataReadsBackAfterARestart) {
  // DBL_MAX has to survive the trip through text exactly, since the comparison is plain equality.
  // The quotes are escaped once in the game's JSON and again when that JSON becomes a string in
  // the record.
  Progress p{12, DBL_MAX, {"a", "b\"quoted\""}};
  {
    auto prefs = Open();
    UserDataStore store(prefs.get());
    store.Read(250);
    // No separate Save follows, so this play time has to reach storage along with the game's data
    // by the end of the block.
    store.Record().totalPlayTime = 61.5;
    EXPECT_TRUE(store.SaveUserData(p));
  }
  auto prefs = Open();
  UserDataStore store(prefs.get());
  EXPECT_TRUE(store.Read(250));
  EXPECT_TRUE(store.HasUserData());
  EXPECT_EQ(store.LoadUserData<Progress>(), p);
  EXPECT_EQ(store.Record().totalPlayTime, 61.5);
  // The game's JSON is a string inside the record's JSON.
  Json outer = Json::parse(prefs->GetString(UserDataStore::Key));
  ASSERT_TRUE(outer["userData"].is_string());
  EXPECT_EQ(Json::parse(outer["userData"].get<std::string>())["level"], 12);
}

TEST_F(UserDataStoreTest, RecordKeysAreInTheStoredOrder) {
  auto prefs = Open();
  UserDataStore store(prefs.get());
  store.Read(250);
  store.Save();
  Json j = Json::parse(prefs->GetString(UserDataStore::Key));
  EXPECT_EQ(Keys(j), (std::vector<std::string>{"totalPlayTime", "vibrationEnabled", "soundEnabled", "testGroupAssigned",
                                               "reviewRequested", "testGroupValues", "urpDpi", "msaa",
                                               "shadowCascadeEnabled", "firstOpenTime", "userData", "prevFps",
                                               "prevUrpDpi"}));
  EXPECT_TRUE(j["vibrationEnabled"].get<bool>());
  EXPECT_TRUE(j["soundEnabled"].get<bool>());
}

TEST_F(UserDataStoreTest, ReadFixesZeroMsaaAndDensity) {
  // Each value here is readable but unusable: msaa 0 becomes 1, density 0.0 becomes the 300 given
  // to Read, and the null time becomes empty text. Read still returns true, and the valid
  // testGroupAssigned is kept.
  StoreRaw(R"({"msaa":0,"urpDpi":0.0,"testGroupAssigned":true,"firstOpenTime":null})");
  auto prefs = Open();
  UserDataStore store(prefs.get());
  EXPECT_TRUE(store.Read(300));
  EXPECT_EQ(store.Record().msaa, 1);
  EXPECT_EQ(store.Record().urpDpi, 300);
  EXPECT_TRUE(store.Record().testGroupAssigned);
  EXPECT_EQ(store.Record().firstOpenTime, "");
}

TEST_F(UserDataStoreTest, UnreadableRecordIsKeptBesideAFreshOne) {
  // In turn: JSON cut off inside the inner text, plain words, an empty text, JSON that is not an
  // object, and an object with text where a number belongs. The empty text counts as unreadable
  // because its key exists; with no key at all, as in the first test, no backup is made.
  const char* cases[] = {R"({"totalPlayTime":12.5,"userData":"{\"level)", "not json at all", "", "[1,2]",
                         R"({"msaa":"four"})"};
  for (const char* text : cases) {
    StoreRaw(text);
    LogCapture log;
    auto prefs = Open();
    UserDataStore store(prefs.get());
    EXPECT_FALSE(store.Read(250)) << text;
    EXPECT_EQ(store.Record(), SystemServiceSaveData(250, false)) << text;
    EXPECT_EQ(store.LoadUserData<Progress>(), Progress()) << text;
    EXPECT_TRUE(log.Contains(UserDataStore::UnreadableRecordKey, LogType::Error)) << text;
    // The backup reached storage before anything replaced the record.
    EXPECT_EQ(Open()->GetString(UserDataStore::UnreadableRecordKey, "<none>"), text);
  }
}

TEST_F(UserDataStoreTest, UnreadableUserDataGivesDefaultsAndIsKept) {
  for (const char* text : {"{", R"({"level":"seven"})", "[]"}) {
    SystemServiceSaveData record;
    record.userData = text;
    // The outer record is built properly, so Read succeeds and only the inner text is at fault.
    // That is why the fault shows up in LoadUserData and not in Read.
    StoreRaw(ToJson(record).dump());
    LogCapture log;
    auto prefs = Open();
    UserDataStore store(prefs.get());
    EXPECT_TRUE(store.Read(250));
    EXPECT_EQ(store.LoadUserData<Progress>(), Progress()) << text;
    EXPECT_EQ(log.Count(LogType::Exception), 1) << text;
    EXPECT_EQ(Open()->GetString(UserDataStore::UnreadableUserDataKey), text);
    // Until the game saves again, the text stays in the record.
    EXPECT_EQ(store.Record().userData, text);
  }
}

TEST_F(UserDataStoreTest, NullUserDataGivesDefaults) {
  SystemServiceSaveData record;
  // This text is valid JSON, unlike "{" above, but it holds no object to take fields from.
  record.userData = "null";
  StoreRaw(ToJson(record).dump());
  auto prefs = Open();
  UserDataStore store(prefs.get());
  store.Read(250);
  EXPECT_EQ(store.LoadUserData<Progress>(), Progress());
}

TEST_F(UserDataStoreTest, UnserialisableDataKeepsThePreviousText) {
  auto prefs = Open();
  UserDataStore store(prefs.get());
  store.Read(250);
  ASSERT_TRUE(store.SaveUserData(Progress{1, 2, {}}));
  std::string before = store.Record().userData;
  LogCapture log;
  // The bytes FF and FE never occur in UTF-8, so these names cannot be written as JSON. The
  // failure must come before the record's text is replaced.
  EXPECT_FALSE(store.SaveUserData(Progress{3, 4, {"\xff\xfe not utf-8"}}));
  EXPECT_EQ(log.Count(LogType::Exception), 1);
  EXPECT_EQ(store.Record().userData, before);
}

TEST_F(UserDataStoreTest, ANumberThatIsNotFiniteIsNeverStored) {
  auto prefs = Open();
  UserDataStore store(prefs.get());
  store.Read(250);
  ASSERT_TRUE(store.SaveUserData(Progress{7, 100, {"Default"}}));
  LogCapture log;
  // JSON has no way to write infinity. The logged key gives the path through the record, userData
  // and then money, to the offending number.
  EXPECT_FALSE(store.SaveUserData(Progress{8, INFINITY, {"Default"}}));
  EXPECT_TRUE(log.Contains("key 'userData.money': a number that is not finite cannot be written", LogType::Exception));
  // A bad number in the record's own fields stops Save as well, so what SaveUserData stored
  // earlier remains.
  store.Record().totalPlayTime = NAN;
  EXPECT_FALSE(store.Save());
  // The stored progress is the last good one.
  auto reread = Open();
  UserDataStore again(reread.get());
  ASSERT_TRUE(again.Read(250));
  EXPECT_EQ(again.LoadUserData<Progress>(), (Progress{7, 100, {"Default"}}));
}

TEST_F(UserDataStoreTest, TheProgressSurvivesNullsOfOlderWritersAndAFaultElsewhereInTheRecord) {
  // An older writer put a money that was not finite as null, and a play time as well.
  const std::string progress = R"({"level":9,"money":null,"names":["Default","Blade"]})";
  SystemServiceSaveData record;
  record.userData = progress;
  record.msaa = 4;
  // The null and the wrong type are set on the JSON because the record's typed fields could not
  // hold them.
  Json stored = ToJson(record);
  stored["totalPlayTime"] = nullptr;
  StoreRaw(stored.dump());
  {
    LogCapture log;
    auto prefs = Open();
    UserDataStore store(prefs.get());
    EXPECT_TRUE(store.Read(250));
    EXPECT_EQ(store.Record().msaa, 4);
    EXPECT_EQ(store.Record().totalPlayTime, 0);
    EXPECT_EQ(store.LoadUserData<Progress>(), (Progress{9, 0, {"Default", "Blade"}}));
    EXPECT_TRUE(log.Contains("null values taken as absent", LogType::Warning));
  }
  // A record that cannot be read at all still hands the game its progress.
  stored["msaa"] = "four";
  StoreRaw(stored.dump());
  LogCapture log;
  auto prefs = Open();
  UserDataStore store(prefs.get());
  EXPECT_FALSE(store.Read(250));
  EXPECT_EQ(store.Record().msaa, 1);
  EXPECT_EQ(store.LoadUserData<Progress>(), (Progress{9, 0, {"Default", "Blade"}}));
  EXPECT_TRUE(log.Contains("the game's data is kept from the unreadable record", LogType::Warning));
}
