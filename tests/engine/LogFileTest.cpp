/*
 * Logs numbered entries through the static Log functions while a LogFile object is alive, then
 * reads the files it left behind and checks their lines, their sizes and how they rotated. The
 * object's lifetime is the switch: nothing else connects it to Log, and entries logged after its
 * destruction must not arrive. Consecutive entry numbers stand for "no line lost", so rotation
 * tests join the files from oldest to newest and look for gaps. Each test works in a temporary
 * folder of its own.
 */
#include "engine/LogFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes that run at the same time out
    // of each other's folders.
    dir = fs::temp_directory_path() / ("tw-logfile-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers under the same name would be appended to and upset the counts. The folder is not
    // made again here, so LogFile has to create it.
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Copies the file into a stream, checks that the text ends with a newline, then splits the same
  // stream; str() does not move the read position, so getline still starts at the beginning. A
  // missing or empty file gives no lines.
  static std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    EXPECT_TRUE(text.empty() || text.back() == '\n') << p << " ends in the middle of a line";
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(ss, line)) lines.push_back(line);
    return lines;
  }
  // The numbers of the "entry N" lines of one file, in file order.
  static std::vector<int> EntryNumbers(const fs::path& p) {
    std::vector<int> numbers;
    for (const std::string& line : Lines(p)) {
      size_t at = line.find("[info] entry ");
      // The prefix "[info] entry " is 13 characters long. stoi stops at the first character that
      // is not a digit, so "2 xxxx" still gives 2.
      if (at != std::string::npos) numbers.push_back(std::stoi(line.substr(at + 13)));
    }
    return numbers;
  }

  LogCapture quiet;  // keeps stderr free of the entries
  fs::path dir;
};

TEST_F(LogFileTest, WritesEachEntryAsOneCompleteLineAtOnce) {
  LogFile log(dir, "game");
  ASSERT_TRUE(log.IsOpen());
  Log::Info("first");
  Log::Warning("second\twith a tab");
  Log::Exception("third");
  // Read while the file is still open: every line must already be out of the process.
  std::vector<std::string> lines = Lines(dir / "game.log");
  // The constructor writes the start line, so three entries make four lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("---- started ----"), std::string::npos);
  EXPECT_NE(lines[1].find("[info] first"), std::string::npos);
  EXPECT_NE(lines[2].find("[warning] second\twith a tab"), std::string::npos);
  EXPECT_NE(lines[3].find("[exception] third"), std::string::npos);
  // "2026-12-25T20:41:06.123Z [info] first"
  EXPECT_EQ(lines[1].find(' '), 24u);
  EXPECT_EQ(lines[1][23], 'Z');
}

TEST_F(LogFileTest, RotatesAtTheLimitKeepingTheNewestFilesAndEveryLineOfThem) {
  const std::uintmax_t limit = 400;
  {
    LogFile log(dir, "game", limit, 2);
    // An entry takes 40 or 41 bytes, so at most ten fit into 400 and the hundred entries, about 4
    // KB, rotate many times. The earliest ones are gone by the end.
    for (int i = 0; i < 100; ++i) Log::Info("entry " + std::to_string(i));
    EXPECT_EQ(log.PathOf(2), dir / "game.2.log");
  }
  EXPECT_FALSE(fs::exists(dir / "game.3.log"));
  // Oldest file first: the entries go on without a gap from one file into the next and end
  // with the last one logged.
  std::vector<int> all;
  for (const char* name : {"game.2.log", "game.1.log", "game.log"}) {
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_LE(fs::file_size(dir / name), limit) << name;
    std::vector<int> numbers = EntryNumbers(dir / name);
    EXPECT_FALSE(numbers.empty()) << name;
    all.insert(all.end(), numbers.begin(), numbers.end());
  }
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), 99);
  // Only the steps between numbers are checked, not the first number, because that depends on how
  // much was discarded.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i], all[i - 1] + 1);
}

TEST_F(LogFileTest, AppendsAcrossRunsAndRotatesAFileAlreadyOverTheLimit) {
  { LogFile first(dir, "game"); Log::Info("entry 1"); }
  { LogFile second(dir, "game"); Log::Info("entry 2"); }
  // The start line of each run lacks the "[info] entry " prefix, so it does not show up among the
  // numbers.
  EXPECT_EQ(EntryNumbers(dir / "game.log"), (std::vector<int>{1, 2}));
  EXPECT_FALSE(fs::exists(dir / "game.1.log"));

  { LogFile small(dir, "game", 10); Log::Info("entry 3"); }
  // The start line fills a file of its own at such a limit, so the entry rotated once more.
  EXPECT_EQ(EntryNumbers(dir / "game.2.log"), (std::vector<int>{1, 2}));
  // The start line pushed the two old entries into game.1.log; entry 3 then pushed them on to
  // game.2.log and the start line into game.1.log.
  EXPECT_TRUE(EntryNumbers(dir / "game.1.log").empty());
  EXPECT_EQ(EntryNumbers(dir / "game.log"), (std::vector<int>{3}));
}

TEST_F(LogFileTest, ALineLongerThanTheLimitIsWrittenWholeIntoAFileOfItsOwn) {
  std::string big(5000, 'x');
  {
    LogFile log(dir, "game", 1000, 3);
    Log::Info("entry 1");
    // This line exceeds the limit of 1000 by itself. It rotates entry 1 away first, and entry 3
    // then rotates it away in turn.
    Log::Info("entry 2 " + big);
    Log::Info("entry 3");
  }
  EXPECT_EQ(EntryNumbers(dir / "game.2.log"), (std::vector<int>{1}));
  EXPECT_EQ(EntryNumbers(dir / "game.1.log"), (std::vector<int>{2}));
  EXPECT_EQ(EntryNumbers(dir / "game.log"), (std::vector<int>{3}));
  EXPECT_NE(Lines(dir / "game.1.log").at(0).find(big), std::string::npos);
}

TEST_F(LogFileTest, KeepsOnlyTheCurrentFileWhenNoOldOnesAreKept) {
  {
    LogFile log(dir, "game", 100, 0);
    for (int i = 0; i < 20; ++i) Log::Info("entry " + std::to_string(i));
  }
  EXPECT_FALSE(fs::exists(dir / "game.1.log"));
  EXPECT_EQ(EntryNumbers(dir / "game.log").back(), 19);
}

TEST_F(LogFileTest, AFolderThatCannotBeCreatedLeavesTheLogWorkingWithoutAFile) {
  fs::create_directories(dir);
  // A plain file in the middle of the path makes creating the folder below it fail.
  std::ofstream(dir / "occupied") << "a file where the folder should be";
  LogFile log(dir / "occupied" / "logs", "game");
  EXPECT_FALSE(log.IsOpen());
  Log::Info("entry 1");
  EXPECT_TRUE(quiet.Contains("entry 1"));
}

TEST_F(LogFileTest, StopsWritingWhenDestroyed) {
  { LogFile log(dir, "game"); }
  // The file exists with its start line, so a sink still attached to Log would add this entry to
  // it.
  Log::Info("entry 1");
  EXPECT_TRUE(EntryNumbers(dir / "game.log").empty());
}

TEST_F(LogFileTest, AKilledProcessLeavesEveryLineItLoggedComplete) {
  // The child logs and then kills itself. SIGKILL cannot be caught, so no destructor or stream
  // flush runs, and a line still buffered inside the process would be lost.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LogFile log(dir, "game", 2000, 3);
    // These lines come to about 8.3 KB, more than four files of 2000 bytes hold, so the first
    // entries are rotated out.
    for (int i = 0; i < 200; ++i) Log::Info("entry " + std::to_string(i));
    ::kill(::getpid(), SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Confirms that the child died from a signal and did not leave through _exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<int> all;
  for (const char* name : {"game.3.log", "game.2.log", "game.1.log", "game.log"}) {
    std::vector<int> numbers = EntryNumbers(dir / name);
    all.insert(all.end(), numbers.begin(), numbers.end());
  }
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), 199);
  for (size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i], all[i - 1] + 1);
}
}  // namespace
