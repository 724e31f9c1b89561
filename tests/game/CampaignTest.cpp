#include <gtest/gtest.h>

#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/Goal.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/LevelTable.h"
#include "game/Player.h"
#include "game/terrain/RouteTerrain.h"

namespace {
std::string LevelPath(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Levels/Campaign/Level%02d", i);
  return name;
}
}  // namespace

// Every level the tables name exists, builds within the 16-bit vertex limit, and has a start on the
// road and a finish pad that lies on the course, ahead of the start.
TEST(Campaign, EveryLevelIsComplete) {
  auto table = LevelTable::Load("27");
  ASSERT_TRUE(table);
  Application app;
  LevelRunner runner(app, {});
  for (int i = 0; i < table->Count(); ++i) {
    auto prefab = table->LoadPrefab(i);
    ASSERT_TRUE(prefab) << i;
    ASSERT_TRUE(runner.Load(*prefab)) << i;
    Level* level = runner.GetLevel();
    ASSERT_NE(level->terrain, nullptr) << i;
    ASSERT_NE(level->GetPlayer(), nullptr) << i;
    ASSERT_NE(level->GetGoal(), nullptr) << i;
    EXPECT_LE(level->terrain->GetMesh()->VertexCount(), 65535) << i;
    Vector3 goal = level->GetGoal()->GetNode()->Position();
    float t = level->terrain->GetParameterizedPosition(goal);
    EXPECT_GT(t, level->startZOffset + 5) << i;
    EXPECT_LT(level->terrain->GetProgress(t), 1) << i;
    // The pad's top sits just above the road: a step, not a wall.
    float pad, road;
    ASSERT_TRUE(Level::TryGetGroundY(goal + Vector3(0, 20, 0), pad, false)) << i;
    ASSERT_TRUE(Level::TryGetGroundY(goal + Vector3(0, 20, 0), road, true)) << i;
    EXPECT_GT(pad - road, 0) << i;
    EXPECT_LT(pad - road, 0.2f) << i;
    EXPECT_NEAR(level->GetPlayer()->CenterPosition().y - level->RoadCenter().y, level->startYOffset, 0.25f) << i;
  }
}

// The first level as a player plays it: holding the screen, steering back to the middle.
TEST(Campaign, AutopilotClearsTheFirstLevel) {
  Application app;
  LevelRunner runner(app, {});
  ASSERT_TRUE(runner.Load(LevelPath(1)));
  runner.autopilot.emplace();
  LogCapture logs;
  runner.RunUntilEnd(90);
  EXPECT_TRUE(runner.GetLevel()->Cleared());
  EXPECT_EQ(logs.Count(LogType::Exception), 0);
}

// Without a finger on the screen the man goes limp; the level ends only when he dies.
TEST(Campaign, WithoutInputTheLevelDoesNotEndByItself) {
  Application app;
  LevelRunner runner(app, {});
  ASSERT_TRUE(runner.Load(LevelPath(1)));
  runner.RunUntilEnd(8);
  Level* level = runner.GetLevel();
  EXPECT_FALSE(level->Cleared());
  EXPECT_EQ(level->End(), !level->GetPlayer()->Alive());
  EXPECT_LT(level->Progress(), 0.4f);
}
