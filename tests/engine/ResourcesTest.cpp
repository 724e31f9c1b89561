/*
 * Loads text and templates from the repository's assets folder and checks caching, error logging
 * and the refusal of paths that lead outside it. Resources keeps its root and caches in static
 * state, so the fixture sets the root again before each test.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"

namespace {
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { Resources::SetRoot(std::string(TW_SOURCE_DIR) + "/assets"); }
};
}  // namespace

TEST_F(ResourcesTest, TextIsFoundWithOrWithoutItsExtensionAndCached) {
  auto a = Resources::LoadText("Test/Greeting");
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, "hello from a text resource\n");
  // Compares pointers, not text: the second load must return the same cached object.
  EXPECT_EQ(Resources::LoadText("Test/Greeting"), a);
  auto b = Resources::LoadText("Test/Greeting.txt");
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, *a);
  // A template's file is text too.
  EXPECT_TRUE(Resources::LoadText("Test/ProbeLeaf"));
}

TEST_F(ResourcesTest, TemplatesLoadByPathAndAreCached) {
  auto t = Resources::LoadTemplate("Test/ProbeLeaf");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->File(), "Test/ProbeLeaf");
  EXPECT_EQ(t->Document()["name"], "Leaf");
  EXPECT_EQ(Resources::LoadTemplate("Test/ProbeLeaf"), t);
  EXPECT_TRUE(Resources::LoadTemplate("Test/ProbeLeaf.json"));
  Resources::UnloadAll();
  auto again = Resources::LoadTemplate("Test/ProbeLeaf");
  // t still holds the old template, so the new one cannot reuse its address and the comparison is
  // reliable.
  EXPECT_NE(again, t);
  EXPECT_EQ(t->Document()["name"], "Leaf");  // still valid for its holder
}

TEST_F(ResourcesTest, MissingResourcesGiveNullAndALogLine) {
  LogCapture log;
  EXPECT_EQ(Resources::LoadText("Test/Nothing"), nullptr);
  EXPECT_TRUE(log.Contains("Resource not found: Test/Nothing", LogType::Error));
  EXPECT_EQ(Resources::LoadTemplate("Test/Greeting"), nullptr);  // there is no Greeting.json
  EXPECT_TRUE(log.Contains("Template not found: Test/Greeting", LogType::Error));
}

TEST_F(ResourcesTest, PathsCannotLeaveTheAssetsFolder) {
  for (const char* bad : {"../CMakeLists.txt", "Test/../../CMakeLists.txt", "/etc/passwd", "Test/..", "..",
                          "Test\\..\\x", ""}) {
    EXPECT_FALSE(Resources::IsValidPath(bad)) << bad;
    // A fresh capture for each path, so a message logged for an earlier one cannot satisfy the
    // check below.
    LogCapture log;
    EXPECT_EQ(Resources::LoadText(bad), nullptr) << bad;
    // The empty path must give null too, but need not log "not allowed".
    EXPECT_TRUE(log.Contains("not allowed") || std::string(bad).empty()) << bad;
  }
  // Dots inside a name, as in a..b, and a single dot as a folder are fine; only a whole ".."
  // segment climbs.
  for (const char* good : {"Test/Greeting", "Men/Default", "a..b/c", "Test/./Greeting"})
    EXPECT_TRUE(Resources::IsValidPath(good)) << good;
}
