// The hazard test course as the game runs it: the level finds and starts its hazards, and a held
// finger steered by the autopilot no longer clears it: the sweeping blade cuts him down.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/Player.h"
#include "game/hazards/BladeMotion.h"
#include "game/hazards/DynamicObstacleGenerator.h"
#include "game/men/Man.h"

TEST(HazardLevelTest, TheLevelStartsAndStepsItsHazards) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  Application app;
  LevelRunner runner(app, {});
  ASSERT_TRUE(runner.Load("Levels/Test/Hazards"));
  const LevelHazards& hazards = runner.GetLevel()->Hazards();
  EXPECT_EQ(hazards.CannonPillars().size(), 3u);
  EXPECT_EQ(hazards.BladeMotions().size(), 2u);
  ASSERT_EQ(hazards.ObstacleGenerators().size(), 1u);
  Node* sweeper = hazards.BladeMotions()[0]->GetNode();
  Quaternion rest = sweeper->Rotation();
  runner.autopilot.emplace();
  LogCapture logs;
  double start = Time::GameTime();
  runner.RunUntilEnd(60);
  Level* level = runner.GetLevel();
  Man* man = level->GetPlayer()->GetMan();
  EXPECT_TRUE(level->End());
  EXPECT_FALSE(level->Cleared());
  EXPECT_FALSE(man->Alive());
  EXPECT_TRUE(man->Cause() == Man::CauseOfDeath::OtherBlade || man->Cause() == Man::CauseOfDeath::Crash);
  EXPECT_LT(Time::GameTime() - start, 60);
  // Run on past the death: the cut pieces and the obstacles settle, nothing is flung away.
  runner.RunUntilEnd(4, 4);
  EXPECT_LT(runner.Report().maxBodySpeed, 20);
  EXPECT_EQ(logs.Count(LogType::Exception), 0);
  // The level stepped the sweeping blade away from its rest pose.
  EXPECT_LT(std::fabs(Quaternion::Dot(sweeper->Rotation(), rest)), 0.9999f);
  EXPECT_FALSE(hazards.ObstacleGenerators()[0]->Obstacles().empty());
}
