#include "engine/JsonLinesFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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
  std::filesystem::path dir;
};

TEST_F(JsonLinesFileTest, EveryLineIsWholeAfterAKillAtAnyMoment) {
  std::filesystem::path file = dir / "events.jsonl";
  std::mt19937 random(5);
  for (int round = 0; round < 6; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Long lines make a torn write likely if a line took more than one call.
      JsonLinesFile out(file, 1u << 30);
      std::string filler(6000, 'x');
      for (long i = 0;; ++i) out.Append(Json{{"seq", i}, {"round", round}, {"filler", filler}});
    }
    ::usleep(2000 + random() % 20000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  auto lines = Lines(file);
  ASSERT_GT(lines.size(), 6u);
  for (const auto& line : lines) {
    Json j = Json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "torn line of " << line.size() << " bytes";
    EXPECT_EQ(j["filler"].get<std::string>().size(), 6000u);
  }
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
