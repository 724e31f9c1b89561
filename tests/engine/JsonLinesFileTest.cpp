#include "engine/JsonLinesFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

class JsonLinesFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tw-jsonl-" + std::to_string(::getpid()) + "-" +
                                                    testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Kills a writer of lines of random lengths up to `maxLength` at random moments, `rounds` times.
  // `afterKill` looks at the file as the kill left it.
  void KillWriters(const std::filesystem::path& file, int rounds, int maxLength,
                   const std::function<void()>& afterKill = nullptr) {
    std::mt19937 random(5);
    std::error_code error;
    auto sizeNow = [&] { return std::filesystem::exists(file) ? std::filesystem::file_size(file, error) : 0; };
    for (int round = 0; round < rounds; ++round) {
      uintmax_t before = sizeNow();
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        JsonLinesFile out(file, 1u << 30);
        std::mt19937 lengths(round);
        for (long i = 0;; ++i)
          out.Append(Json{{"seq", i}, {"filler", std::string(lengths() % (unsigned)maxLength, 'x')}});
      }
      // On a loaded machine the child may not have run yet: wait until it has written something
      // (at most 5 s), then kill it at a random moment after that.
      for (int wait = 0; wait < 5000 && sizeNow() <= before; ++wait) ::usleep(1000);
      ::usleep(1000 + random() % 8000);
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status));
      if (afterKill) afterKill();
    }
  }
  // Every line that holds anything but blanks is one whole JSON value.
  static void ExpectWholeLines(const std::filesystem::path& file, size_t atLeast) {
    size_t count = 0;
    for (const auto& line : Lines(file)) {
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      ASSERT_FALSE(Json::parse(line, nullptr, false).is_discarded()) << "torn line of " << line.size() << " bytes";
      ++count;
    }
    EXPECT_GE(count, atLeast);
  }
  std::filesystem::path dir;
};

TEST_F(JsonLinesFileTest, LinesUpToAPageAreWholeRightAfterAKillAtAnyMoment) {
  std::filesystem::path file = dir / "events.jsonl";
  size_t round = 0;
  KillWriters(file, 12, 4000, [&] { ExpectWholeLines(file, ++round); });
}

TEST_F(JsonLinesFileTest, ALongerLineCutByAKillIsDroppedBeforeTheNextAppend) {
  std::filesystem::path file = dir / "events.jsonl";
  KillWriters(file, 6, 12000);
  // Each writer started by dropping what the previous kill tore; the last tear goes on reopening.
  { JsonLinesFile(file, 1u << 30).Append(Json{{"last", true}}); }
  ExpectWholeLines(file, 6);
  EXPECT_EQ(Json::parse(Lines(file).back())["last"], true);
}

TEST_F(JsonLinesFileTest, RotatesAtItsSizeLimitKeepingOneOlderFile) {
  std::filesystem::path file = dir / "events.jsonl";
  {
    JsonLinesFile out(file, 1000);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(out.Append(Json{{"seq", i}, {"pad", std::string(80, 'p')}}));
  }
  ASSERT_TRUE(std::filesystem::exists(dir / "events.jsonl.1"));
  EXPECT_LE(std::filesystem::file_size(file), 1000u);
  EXPECT_LE(std::filesystem::file_size(dir / "events.jsonl.1"), 1000u);
  // The newest lines are in the current file, in order, and continue the rotated one.
  auto current = Lines(file), older = Lines(dir / "events.jsonl.1");
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(Json::parse(current.back())["seq"], 39);
  EXPECT_EQ(Json::parse(older.back())["seq"].get<int>() + 1, Json::parse(current.front())["seq"].get<int>());
}

TEST_F(JsonLinesFileTest, AppendsToAnExistingFileAndCountsItsSize) {
  std::filesystem::path file = dir / "events.jsonl";
  { JsonLinesFile(file, 1000).Append(Json{{"pad", std::string(900, 'a')}}); }
  {
    JsonLinesFile out(file, 1000);
    out.Append(Json{{"pad", std::string(200, 'b')}});
  }
  // The second run saw the 900 bytes already there and rotated before writing.
  EXPECT_EQ(Lines(file).size(), 1u);
  EXPECT_EQ(Lines(dir / "events.jsonl.1").size(), 1u);
}

TEST_F(JsonLinesFileTest, AnUnwritableFolderFailsWithoutThrowing) {
  std::filesystem::path blocker = dir / "file";
  std::ofstream(blocker) << "x";
  JsonLinesFile out(blocker / "events.jsonl");
  EXPECT_FALSE(out.Append(Json{{"a", 1}}));
}

}  // namespace
