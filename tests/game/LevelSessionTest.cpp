#include "game/LevelSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "framework/PhysicCameraController.h"
#include "framework/StorageTestSupport.h"
#include "game/LevelRunner.h"
#include "game/LevelTable.h"
#include "game/Player.h"

namespace {
// A short straight course with a player and a goal; `point` is spliced into both course points.
std::string Course(const std::string& point = "", const std::string& level = "") {
  std::string p = R"({"type": "RouteTerrainPoint", "sectorAngle": 60, "width": 12)" + point + "}";
  return R"({"name": "Course", "components": [{"type": "Level", "startZOffset": 4, "terrain": "Terrain")" + level +
         R"(}], "children": [
    {"name": "Terrain", "components": [
       {"type": "RouteTerrain", "meshRenderer": "Terrain", "collider": "Terrain", "octaves": 2, "xMeshGridCount": 8,
        "yScale": 0},
       {"type": "MeshRenderer"}, {"type": "TriangleMeshCollider"}, {"type": "Ground"}],
     "children": [{"name": "P0", "position": [0, 0, 0], "components": [)" +
         p + R"(]}, {"name": "P1", "position": [0, 0, 24], "components": [)" + p + R"(]}]},
    {"name": "Player", "position": [0, 1.3, 4], "components": [{"type": "Player"}]},
    {"name": "Goal", "position": [0, -0.12, 20], "components": [
       {"type": "Goal", "renderer": "Goal", "markerSize": [6, 0.4, 3]}, {"type": "MeshRenderer"},
       {"type": "BoxCollider", "size": [6, 0.4, 3]}, {"type": "Ground"}]}]})";
}

// Levels that cannot be played, each broken in its own way.
struct Broken {
  const char* name;
  std::string text;
};
std::vector<Broken> BrokenLevels() {
  return {{"WrongType", Course("", R"(, "startZOffset": "far")")},
          {"BadReference", Course("", R"(, "terrain": "NoSuchNode")")},
          {"ZeroGrid", Course(R"(, "tangentGridSize": 0)")},
          {"UnknownComponent", R"({"name": "Unknown", "components": [{"type": "Level"}, {"type": "NoSuchType"}]})"}};
}

// Assets of the test's own: the man, a good course, the broken levels, and a table over them.
class LevelSessionTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    assets = dir / "assets";
    Copy("Men/Default.json");
    Write("Men/Broken.json", R"({"name": "Broken", "components": [{"type": "Player", "nosuchfield": 1}]})");
    Write("Levels/Test/Good.json", Course());
    for (const Broken& b : BrokenLevels()) Write(std::string("Levels/Test/") + b.name + ".json", b.text);
    Resources::SetRoot(assets);
  }
  void Copy(const std::string& file) {
    std::filesystem::create_directories((assets / file).parent_path());
    std::filesystem::copy_file(SourceAssets() / file, assets / file);
  }
  void Write(const std::string& file, const std::string& text) {
    std::filesystem::create_directories((assets / file).parent_path());
    std::ofstream(assets / file) << text;
  }
  static std::unique_ptr<LevelTable> Table(std::initializer_list<const char*> levels) {
    std::string names;
    for (const char* l : levels) names += std::string(names.empty() ? "" : ", ") + "\"" + l + "\"";
    return LevelTable::Parse(R"({"rootPath": "Test", "levelNames": [)" + names +
                             R"(], "men": [{"name": "Default", "price": 0}]})");
  }
  void Frames(Application& app, int n) {
    for (int i = 0; i < n; ++i) app.RunFrame();
  }

  std::filesystem::path assets;
};
}  // namespace

// Each broken level, loaded right after a cleared one, gives no level, leaves nothing for the camera
// to frame, and the frames after it run without a fault; the good level after it plays.
TEST_F(LevelSessionTest, ALevelThatCannotStartLeavesNothingBehind) {
  for (const Broken& b : BrokenLevels()) {
    Application app;
    LevelRunner runner(app, {});
    ASSERT_TRUE(runner.Load("Levels/Test/Good")) << b.name;
    Frames(app, 5);
    runner.GetLevel()->ForceClear();
    Frames(app, 2);
    LogCapture logs;
    EXPECT_FALSE(runner.Load(std::string("Levels/Test/") + b.name)) << b.name;
    EXPECT_EQ(runner.GetLevel(), nullptr) << b.name;
    EXPECT_EQ(runner.Camera().GetLevel(), nullptr) << b.name;
    EXPECT_GE(logs.Count(LogType::Exception) + logs.Count(LogType::Error), 1) << b.name;
    logs.Clear();
    Frames(app, 30);
    EXPECT_EQ(logs.Count(LogType::Exception), 0) << b.name;
    EXPECT_EQ(runner.Scene().Find("Main")->ChildCount(), 0) << b.name;
    ASSERT_TRUE(runner.Load("Levels/Test/Good")) << b.name;
    EXPECT_EQ(runner.Camera().GetLevel(), runner.GetLevel()) << b.name;
  }
}

// A player whose man template cannot be made has no level to play.
TEST_F(LevelSessionTest, AManThatCannotBeMadeFailsTheStart) {
  Application app;
  LevelRunner::Options options;
  options.manName = "Broken";
  LevelRunner runner(app, options);
  LogCapture logs;
  EXPECT_FALSE(runner.Load("Levels/Test/Good"));
  EXPECT_EQ(runner.GetLevel(), nullptr);
  EXPECT_TRUE(logs.Contains("Can't Load Man: Broken", LogType::Error));
  Frames(app, 3);
  EXPECT_EQ(runner.Scene().Find("Main")->ChildCount(), 0);
}

// A table played from its start: the level after a clear that fails to build is skipped with one
// "LevelLoadFailure" line, and play goes on with the next one.
TEST_F(LevelSessionTest, TablePlaySkipsALevelThatFailsAfterAClear) {
  Application app;
  LevelRunner runner(app, {});
  runner.PlayTable(Table({"Good", "ZeroGrid", "Good"}), 0);
  ASSERT_NE(runner.GetLevel(), nullptr);
  Frames(app, 5);
  LogCapture logs;
  runner.GetLevel()->ForceClear();
  Frames(app, 10);
  EXPECT_EQ(runner.LevelIndex(), 0);  // the clear's banner runs for 3 seconds
  Frames(app, 185);
  EXPECT_EQ(runner.LevelIndex(), 2);
  ASSERT_NE(runner.GetLevel(), nullptr);
  EXPECT_EQ(runner.Camera().GetLevel(), runner.GetLevel());
  int failures = 0;
  for (const auto& e : logs.Entries()) failures += e.message.rfind("LevelLoadFailure: ", 0) == 0;
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(logs.Contains("LevelLoadFailure: 1", LogType::Error));
  EXPECT_EQ(logs.Count(LogType::Exception), 1);
  EXPECT_EQ(runner.Session().GetCounts().loadFailures, 1);
  EXPECT_EQ(runner.Session().GetCounts().levelsCleared, 1);
}

// Three broken levels in a row: play stops with no level, and nothing is retried afterwards.
TEST_F(LevelSessionTest, TablePlayStopsWhenNothingIsPlayable) {
  Application app;
  LevelRunner runner(app, {});
  runner.PlayTable(Table({"Good", "ZeroGrid", "WrongType", "BadReference"}), 0);
  runner.GetLevel()->ForceFail(false);
  Frames(app, 2);
  EXPECT_NE(runner.GetLevel(), nullptr);  // a death plays the same level again
  runner.GetLevel()->ForceClear();
  LogCapture logs;
  Frames(app, 200);
  EXPECT_EQ(runner.GetLevel(), nullptr);
  EXPECT_EQ(runner.Session().GetCounts().loadFailures, 3);
  int lines = (int)logs.Entries().size();
  Frames(app, 60);
  EXPECT_EQ((int)logs.Entries().size(), lines);
}

// The session's end waits: the clear's banner, the crash's deathWait, none after another death.
TEST_F(LevelSessionTest, EndWaits) {
  struct Case {
    bool clear, crash;
    double wait;
  } cases[] = {{true, false, 3.0}, {false, true, 0.75}, {false, false, 0.0}};
  for (const Case& c : cases) {
    Application app;
    LevelRunner runner(app, {});
    runner.Session().deathWait = 0.75f;
    ASSERT_TRUE(runner.Load("Levels/Test/Good"));
    EXPECT_EQ(runner.EndWait(), 0);
    if (c.clear)
      runner.GetLevel()->ForceClear();
    else
      runner.GetLevel()->ForceFail(c.crash);
    EXPECT_EQ(runner.EndWait(), c.wait);
  }
}

// A level's look reaches the stage: its fog colour tints the fog and the sky, its sun turns and
// colours the light; the next level without a look of its own gets the pale sky and the scene's
// own sun back.
TEST_F(LevelSessionTest, ALevelSetsTheFogTheSkyAndTheSun) {
  Write("Levels/Test/Dusk.json",
        Course("", R"(, "fogDensity": 0.03, "fogColor": [0.9, 0.5, 0.3, 1], "lightColor": [1, 0.7, 0.5, 1],
                    "lightRotation": [15, 80, 0])"));
  Application app;
  LevelRunner runner(app, {});
  Light* sun = runner.Scene().GetComponentInChildren<Light>();
  ASSERT_NE(sun, nullptr);
  Quaternion sceneSun = sun->GetNode()->localRotation;
  ASSERT_TRUE(runner.Load("Levels/Test/Dusk"));
  EXPECT_EQ(runner.Look().fogColor, Color(0.9f, 0.5f, 0.3f, 1));
  EXPECT_EQ(runner.Rig().camera->backgroundColor, Color(0.9f, 0.5f, 0.3f, 1));
  EXPECT_EQ(sun->color, Color(1, 0.7f, 0.5f, 1));
  EXPECT_LT(Quaternion::Angle(sun->GetNode()->localRotation, Quaternion::Euler(15, 80, 0)), 0.01f);
  ASSERT_TRUE(runner.Load("Levels/Test/Good"));
  EXPECT_EQ(runner.Look().fogColor, Level::kDefaultFogColor);
  EXPECT_EQ(runner.Rig().camera->backgroundColor, Level::kDefaultFogColor);
  EXPECT_EQ(sun->color, Color::white());
  EXPECT_LT(Quaternion::Angle(sun->GetNode()->localRotation, sceneSun), 0.01f);
}
