#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/Goal.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/LevelTable.h"
#include "game/ManPart.h"
#include "game/Player.h"
#include "game/hazards/Blade.h"
#include "game/hazards/BladeMotion.h"
#include "game/hazards/CannonPillar.h"
#include "game/hazards/DynamicObstacle.h"
#include "game/hazards/DynamicObstacleGenerator.h"
#include "game/men/Man.h"
#include "game/terrain/RouteTerrain.h"
#include "game/terrain/RouteTerrainPoint.h"

namespace {
std::string LevelPath(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Levels/Campaign/Level%02d", i);
  return name;
}
}  // namespace

// Every level the tables name exists, builds within the 16-bit vertex limit, and has a start on the
// road and a finish pad that lies on the course, ahead of the start. The teaching levels carry no
// hazards; past them, every level has some (or a ridge with holes), so that holding the screen is
// not the whole game.
TEST(Campaign, EveryLevelIsComplete) {
  auto table = LevelTable::Load("27");
  ASSERT_TRUE(table);
  ASSERT_GE(table->Count(), 40);
  for (const char* other : {"28", "29", "30", "32"}) {
    auto same = LevelTable::Load(other);
    ASSERT_TRUE(same) << other;
    EXPECT_EQ(same->Count(), table->Count()) << other;
  }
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
    const Node* root = level->GetNode();
    size_t hazards = root->GetComponentsInChildren<Blade>().size() + root->GetComponentsInChildren<CannonPillar>().size() +
                     root->GetComponentsInChildren<DynamicObstacleGenerator>().size();
    int gaps = 0;
    for (const RouteTerrainPoint* p : root->GetComponentsInChildren<RouteTerrainPoint>()) gaps += p->IsGap();
    if (i < 11)
      EXPECT_EQ(hazards, 0u) << i;
    else
      EXPECT_GT(hazards + gaps, 0u) << i;
  }
}

// The teaching levels as a player plays them: holding the screen, steering back to the middle, each
// cleared at the first try within 90 simulated seconds; the run report tells when.
class CampaignLevel : public testing::TestWithParam<int> {};

TEST_P(CampaignLevel, AutopilotClearsIt) {
  Application app;
  LevelRunner runner(app, {});
  ASSERT_TRUE(runner.Load(LevelPath(GetParam())));
  runner.autopilot.emplace();
  LogCapture logs;
  double start = Time::GameTime();
  runner.RunUntilEnd(90);
  double took = Time::GameTime() - start;
  // The report sees the clear at the next fixed step.
  runner.RunUntilEnd(0.1, 0.1);
  EXPECT_TRUE(runner.GetLevel()->Cleared());
  EXPECT_EQ(runner.EndWait(), 3.0);
  EXPECT_EQ(logs.Count(LogType::Exception), 0);
  // A level worth playing lasts a while.
  EXPECT_GT(took, 15);
  const RunReport& report = runner.Report();
  EXPECT_EQ(report.firstClearTries, 1);
  EXPECT_NEAR(report.firstClearSeconds, took, 0.05);
}
INSTANTIATE_TEST_SUITE_P(FirstTen, CampaignLevel, testing::Range(1, 11));

// Levels played one after another in one run: the autopilot starts each one afresh, so that the
// second level is not taken for a stall measured from where the first one ended.
TEST(Campaign, AutopilotPlaysTheNextLevelAfresh) {
  Application app;
  LevelRunner runner(app, {});
  runner.autopilot.emplace();
  ASSERT_TRUE(runner.Load(LevelPath(1)));
  runner.RunUntilEnd(90);
  ASSERT_TRUE(runner.GetLevel()->Cleared());
  int restarts = runner.autopilot->Restarts();
  ASSERT_TRUE(runner.Load(LevelPath(2)));
  runner.RunUntilEnd(6);
  EXPECT_EQ(runner.autopilot->Restarts(), restarts);
  EXPECT_GT(runner.GetLevel()->Progress(), 0.1f);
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

// A careless player: the autopilot lifting its finger at random moments makes the man die now and
// then (on the narrow bend of level 8 he drops limp off the road), and the table's play retries the
// same level after each death.
TEST(Campaign, RandomLiftsBringDeathsAndRetries) {
  Application app;
  LevelRunner runner(app, {});
  runner.autopilot.emplace();
  runner.autopilot->randomLiftsPerSecond = 0.5f;
  runner.autopilot->SeedRandom(10);
  auto table = LevelTable::Load("27");
  ASSERT_TRUE(table);
  runner.PlayTable(std::move(table), 7);
  LogCapture logs;
  double start = Time::GameTime();
  // Until the next try starts: after a death that is the same level again, after the end wait.
  while (Time::GameTime() - start < 120 && runner.Session().GetCounts().levelsStarted < 2) app.RunFrame();
  EXPECT_GT(runner.autopilot->RandomLifts(), 0);
  EXPECT_GE(runner.Session().GetCounts().levelsFailed, 1);
  EXPECT_EQ(runner.LevelIndex(), 7);
  EXPECT_GE(runner.Session().GetCounts().levelsStarted, 2);
  EXPECT_EQ(logs.Count(LogType::Exception), 0);
}

// A blade spinning low in the middle of the road is walked round: the autopilot steers the man to a
// lane outside its reach while he passes it.
TEST(Campaign, AutopilotWalksRoundASpinningBlade) {
  Application app;
  LevelRunner runner(app, {});
  ASSERT_TRUE(runner.Load(LevelPath(22)));
  runner.autopilot.emplace();
  Level* level = runner.GetLevel();
  const BladeMotion* spinner = nullptr;
  for (const BladeMotion* b : level->Hazards().BladeMotions())
    if (b->mode == BladeMotion::Mode::Spin) spinner = b;
  ASSERT_NE(spinner, nullptr);
  float reach = 2 * spinner->GetNode()->Child(0)->localPosition.Magnitude();
  Vector3 hub = spinner->GetNode()->Position();
  float nearest = 1e9f, passed = -1e9f;
  for (int frame = 0; frame < 60 * 40 && passed < reach + 1 && !level->End(); ++frame) {
    app.RunFrame();
    Vector3 d = level->GetPlayer()->CenterPosition() - hub;
    nearest = std::min(nearest, std::hypot(d.x, d.z));
    passed = Vector3::Dot(d, level->RoadPose() * Vector3::forward());
  }
  EXPECT_TRUE(level->GetPlayer()->Alive());
  EXPECT_GE(passed, reach + 1);
  // His hips keep well off the hub; the road's dip pulls them a little inside the lane he aims at.
  EXPECT_GT(nearest, 0.75f * reach);
}

// The autopilot times a pendulum: with the pendulum of a level set to a phase that cuts a man walking
// on at the plain pace (the timing turned off), the timing changes his pace before the pendulum and
// he walks on past it uncut, at most such phases alone and at some beside a rival.
TEST(Campaign, TheAutopilotTimesThePendulum) {
  auto level12 = Resources::LoadTemplate(LevelPath(12));
  ASSERT_TRUE(level12);
  struct Walk {
    bool cut = false, passed = false, paced = false;
  };
  auto walk = [&](float phase, bool timed, int enemyVersion) {
    Json doc = level12->Document();
    for (Json& child : doc["children"])
      for (Json& component : child["components"])
        if (component["type"] == "BladeMotion") component["phase"] = phase;
    Application app;
    LevelRunner::Options o;
    if (enemyVersion) o.UseEnemyVersion(enemyVersion);
    o.randomSeed = 0;
    LevelRunner runner(app, o);
    EXPECT_TRUE(runner.Load(Template(doc, "Level12")));
    runner.autopilot.emplace();
    runner.autopilot->timeBlades = timed;
    Level* level = runner.GetLevel();
    const BladeMotion* pendulum = level->Hazards().BladeMotions().at(0);
    Walk w;
    // A cut adds a piece to the man's parts.
    auto parts = [&] { return level->GetPlayer()->GetNode()->GetComponentsInChildren<ManPart>().size(); };
    size_t whole = parts();
    float along = -1e9f;
    for (int frame = 0; frame < 60 * 30 && along < 1.5f && level->GetPlayer()->Alive(); ++frame) {
      app.RunFrame();
      // The press itself comes with no drag.
      Vector2 drag = runner.autopilot->Drag();
      w.paced |= drag.y != 0 && std::fabs(drag.y - runner.autopilot->forwardDrag) > 0.01f;
      along = Vector3::Dot(level->GetPlayer()->CenterPosition() - pendulum->GetNode()->Position(),
                           level->RoadPose() * Vector3::forward());
    }
    w.cut = parts() != whole || (!level->GetPlayer()->Alive() &&
                                 level->GetPlayer()->GetMan()->Cause() == Man::CauseOfDeath::OtherBlade);
    w.passed = along >= 1.5f && !w.cut;
    return w;
  };
  // Every tenth of a cycle: the phases that cut the plain walk, and the timed walks at them.
  int cutting = 0, passedAlone = 0, passedBesideRival = 0;
  for (int k = 0; k < 10; ++k) {
    Walk plain = walk(k * 0.1f, false, 0);
    EXPECT_FALSE(plain.paced) << k;
    if (!plain.cut) continue;
    ++cutting;
    Walk alone = walk(k * 0.1f, true, 0);
    EXPECT_TRUE(alone.paced) << k;
    passedAlone += alone.passed;
    passedBesideRival += walk(k * 0.1f, true, 11).passed;
  }
  ASSERT_GT(cutting, 0) << "no phase of the pendulum cuts the plain walk";
  // His speed follows a new drag only roughly, so a phase may still catch him; most must not.
  EXPECT_GE(2 * passedAlone, cutting);
  // The rival stepped round moves him across the swing, which the pace does not foresee.
  EXPECT_GT(passedBesideRival, 0);
}

// Rain that comes down onto a blade is cut in play: on a middle level and on the last, spheres
// falling into a pendulum's swing are sliced into capped pieces soon after the rain starts, and the
// pieces join the rain's obstacles.
class CampaignBladeRain : public testing::TestWithParam<int> {};

TEST_P(CampaignBladeRain, TheBladeCutsTheRain) {
  Application app;
  LevelRunner runner(app, {});
  ASSERT_TRUE(runner.Load(LevelPath(GetParam())));
  runner.autopilot.emplace();
  Level* level = runner.GetLevel();
  const auto& generators = level->Hazards().ObstacleGenerators();
  ASSERT_FALSE(generators.empty());
  const DynamicObstacleGenerator* rain = generators.front();
  // The rain waits for the man to come near.
  ASSERT_GT(rain->initialTimer, 0);
  double start = Time::GameTime();
  int pieces = 0;
  while (Time::GameTime() - start < rain->initialTimer + 8 && pieces == 0) {
    app.RunFrame();
    for (const DynamicObstacle* o : rain->Obstacles()) pieces += o->CutLevel() > 0;
  }
  EXPECT_GT(pieces, 0);
  // A cut piece is closed by a cap drawn in the cut's material.
  for (const DynamicObstacle* o : rain->Obstacles()) {
    if (o->CutLevel() == 0) continue;
    EXPECT_TRUE(o->GetModel()->IsClosed(true));
    ASSERT_EQ(o->meshRenderer->GetMesh()->SubMeshCount(), 2);
    EXPECT_EQ(o->meshRenderer->SharedMaterials().back()->name, "ObstacleCut");
  }
}
INSTANTIATE_TEST_SUITE_P(MiddleAndLast, CampaignBladeRain, testing::Values(30, 40));
