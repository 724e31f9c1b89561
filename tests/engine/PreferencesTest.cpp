/*
 * Checks a store of typed values kept in a file: what survives a save and reload, what happens
 * when the file is damaged or a save fails, and which folder is used. Each test has a temporary
 * folder of its own, where it writes or spoils the file and then opens a Preferences on it. The
 * constructor does the loading, so a LogCapture that should see its messages must be created
 * first. The tests then compare the values, the log and the files left in the folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/AtomicFile.h"
#include "engine/DataDirectory.h"
#include "engine/Log.h"
#include "engine/Preferences.h"

namespace fs = std::filesystem;

namespace {
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("tw-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / Preferences::kFileName;
  }
  void TearDown() override { fs::remove_all(dir); }
  // A missing file reads as empty text rather than failing, so a comparison with expected text is
  // what reveals it.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before the next line runs. Existing content is replaced.
  static void WriteRaw(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  // Matches part of the name, because the files looked for carry endings that the tests do not
  // know in advance. Subfolders are not searched.
  int CountFiles(const std::string& containing) const {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(containing) != std::string::npos) ++n;
    return n;
  }
  fs::path dir, file;
};
}  // namespace

TEST_F(PreferencesTest, ValuesSurviveSaveAndReload) {
  {
    // The block destroys this store before the file is opened again, so the values checked below
    // can only come from the file.
    Preferences p(file);
    EXPECT_FALSE(p.HasKey("levelIndex"));
    EXPECT_EQ(p.GetInt("levelIndex"), 0);
    EXPECT_EQ(p.GetInt("levelIndex", 4), 4);
    p.SetInt("levelIndex", 12);
    // The value is itself JSON with quotes and characters outside ASCII, so it survives only if it
    // is escaped and read back properly.
    p.SetString("record", R"({"money": 1.5, "text": "決定"})");
    p.SetFloat("volume", 0.1f);
    p.SetString("gone", "x");
    p.DeleteKey("gone");
    EXPECT_TRUE(p.Save());
  }
  Preferences p(file);
  EXPECT_EQ(p.GetInt("levelIndex"), 12);
  EXPECT_EQ(p.GetString("record"), R"({"money": 1.5, "text": "決定"})");
  // Compared exactly: the float must come back as the same number, not merely a close one.
  EXPECT_EQ(p.GetFloat("volume"), 0.1f);
  EXPECT_FALSE(p.HasKey("gone"));
  // A value of another type counts as absent.
  EXPECT_EQ(p.GetString("levelIndex", "none"), "none");
  EXPECT_EQ(p.GetInt("record", -1), -1);
  // The exception to the rule above: a stored whole number can also be read as a float.
  EXPECT_EQ(p.GetFloat("levelIndex"), 12.0f);
}

TEST_F(PreferencesTest, AnUnreadableFileIsKeptBesideAndTheStoreStartsEmpty) {
  // Three kinds of damage: JSON that breaks off, valid JSON that is not an object, and bytes that
  // are not UTF-8.
  for (const char* text : {"{\"levelIndex\": 3", "[1, 2]", "\xff\xfe garbage"}) {
    // Emptied in each round, or the file set aside in the round before would be counted again.
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteRaw(file, text);
    LogCapture log;
    Preferences p(file);
    EXPECT_FALSE(p.HasKey("levelIndex")) << text;
    EXPECT_TRUE(log.Contains("is unreadable", LogType::Error)) << text;
    EXPECT_EQ(CountFiles(".corrupt-"), 1) << text;
    for (auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
        // The damaged text must be kept byte for byte, so that it can still be examined or
        // rescued.
        EXPECT_EQ(Read(e.path()), text);
      }
    }
    p.SetInt("levelIndex", 1);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(Preferences(file).GetInt("levelIndex"), 1);
  }
}

TEST_F(PreferencesTest, AnInterruptedSaveLeavesThePreviousFileReadable) {
  Preferences first(file);
  first.SetInt("levelIndex", 5);
  ASSERT_TRUE(first.Save());
  std::string before = Read(file);

  // A crash after the temporary file was written but before the rename...
  fs::path temp = AtomicFile::WriteTemporary(file, "{\"levelIndex\": 6}");
  ASSERT_FALSE(temp.empty());
  // The temporary file must lie in the same folder, since a rename replaces the target in one step
  // only within one file system.
  EXPECT_EQ(temp.parent_path(), dir);
  // ...and one in the middle of writing another temporary file.
  WriteRaw(fs::path(file.string() + ".tmp-999999"), "{\"levelIn");
  EXPECT_EQ(Read(file), before);

  Preferences reopened(file);
  EXPECT_EQ(reopened.GetInt("levelIndex"), 5);
  EXPECT_EQ(CountFiles(".tmp-"), 0);  // the leftovers are cleared at load
}

TEST_F(PreferencesTest, AFailedSaveReportsAndKeepsTheOldFile) {
  Preferences p(file);
  p.SetInt("a", 1);
  ASSERT_TRUE(p.Save());
  std::string before = Read(file);
  // A directory where the temporary file should go makes the first step fail.
  fs::create_directories(file.string() + ".tmp-" + std::to_string(::getpid()));
  p.SetInt("a", 2);
  LogCapture log;
  // The failure is reported by the return value and the log, and the file on disk still holds the
  // 1 from the first save.
  EXPECT_FALSE(p.Save());
  EXPECT_TRUE(log.Contains("Preferences not saved", LogType::Error));
  EXPECT_EQ(Read(file), before);
}

TEST_F(PreferencesTest, TheDataFolderFollowsTheOptionThenXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied because the setenv calls below may invalidate the pointer that getenv returned.
  std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  EXPECT_EQ(DataDirectory::Default(), dir / "tensewalk");
  // The XDG rules require absolute paths, so a relative one is ignored and the folder under HOME
  // is used.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(DataDirectory::Default(), fs::path(std::getenv("HOME")) / ".local/share/tensewalk");
  // A variable that was not set before is removed again rather than left empty, so later tests
  // find the environment as it was.
  if (oldXdg) {
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }

  DataDirectory::Set(dir / "chosen");
  EXPECT_EQ(DataDirectory::Path(), dir / "chosen");
  EXPECT_TRUE(fs::is_directory(dir / "chosen"));
  // Drops the shared store so that the next use opens one in the chosen folder instead of keeping
  // the earlier file.
  Preferences::ResetShared();
  Preferences::Shared().SetInt("k", 1);
  EXPECT_TRUE(Preferences::SaveShared());
  EXPECT_TRUE(fs::exists(dir / "chosen" / Preferences::kFileName));
  // The shared store and the chosen folder outlive this test, so both are reset before TearDown
  // deletes the folder they refer to.
  Preferences::ResetShared();
  DataDirectory::Set({});
}

TEST_F(PreferencesTest, AnUnreadableFileNamesItselfAndTheGameStartsFromThePreviousSave) {
  const std::string faults[] = {
      "1e309",                                           // beyond the range of a double
      R"({"levelIndex": 1e309})",
      std::string(300, '[') + std::string(300, ']'),    // nesting deeper than the limit
      "{\"a\": " + std::string(300, '{') + std::string(300, '}') + "}",
      "{\"levelIndex\": 3",
  };
  for (const std::string& text : faults) {
    // Some of these texts are 600 characters long, so a failure message shows only the start.
    SCOPED_TRACE(text.substr(0, 40));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      // Two saves are needed: the first writes 4, the second writes 5 and keeps the file with 4 as
      // the backup. Reading 4 later therefore proves that the value came from the backup.
      Preferences p(file);
      p.SetInt("levelIndex", 4);
      ASSERT_TRUE(p.Save());
      p.SetInt("levelIndex", 5);
      ASSERT_TRUE(p.Save());
    }
    // The file that a save replaced is kept as the backup.
    EXPECT_EQ(Preferences(AtomicFile::BackupOf(file)).GetInt("levelIndex"), 4);
    WriteRaw(file, text);
    LogCapture log;
    Preferences p(file);
    EXPECT_EQ(p.GetInt("levelIndex"), 4);
    EXPECT_TRUE(log.Contains("Preferences file " + file.string() + " is unreadable", LogType::Error));
    EXPECT_TRUE(log.Contains("starting from the previous save prefs.json.bak", LogType::Error));
    EXPECT_EQ(CountFiles(".corrupt-"), 1);
    // The next save writes the recovered values back as the file; the backup stays good.
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(Preferences(file).GetInt("levelIndex"), 4);
    EXPECT_EQ(Preferences(AtomicFile::BackupOf(file)).GetInt("levelIndex"), 4);
  }
}

TEST_F(PreferencesTest, AnUnreadableBackupLeavesTheStoreEmpty) {
  // Both the file and its backup break off after the opening bracket, so there is nothing left to
  // recover from.
  WriteRaw(file, "{");
  WriteRaw(AtomicFile::BackupOf(file), "[");
  LogCapture log;
  Preferences p(file);
  EXPECT_FALSE(p.HasKey("levelIndex"));
  EXPECT_TRUE(log.Contains("starting with empty preferences", LogType::Error));
}

TEST_F(PreferencesTest, AStringThatIsNotUtf8IsSavedReadably) {
  Preferences p(file);
  p.SetString("name", "ok\xff");
  p.SetInt("levelIndex", 2);
  ASSERT_TRUE(p.Save());
  Preferences reread(file);
  // The byte ff cannot occur in UTF-8. It is replaced by U+FFFD, whose encoding is the three bytes
  // ef bf bd, while the text before it stays. The second key shows that the rest of the file can
  // still be read.
  EXPECT_EQ(reread.GetString("name"), "ok\xef\xbf\xbd");
  EXPECT_EQ(reread.GetInt("levelIndex"), 2);
}
