// The rival from the game's enemy templates: he drops into a level, wears the template's look and
// walks on; an armed rival's sword cuts the player.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/render/MeshRenderer.h"
#include "game/Enemy.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/LevelTable.h"
#include "game/Player.h"
#include "game/ManPart.h"
#include "game/hazards/Blade.h"
#include "game/men/Man.h"

namespace {
struct RivalCase {
  const char* prefab;
  int enemyVersion;
  const char* man;
};

struct RivalTemplate : ::testing::TestWithParam<RivalCase> {
  void SetUp() override { Resources::SetBuildSourceDir(TW_SOURCE_DIR); }
};
}  // namespace

TEST_P(RivalTemplate, RivalDropsInWearsTheLookAndWalks) {
  const RivalCase& c = GetParam();
  auto prefab = Resources::LoadTemplate(c.prefab);
  ASSERT_NE(prefab, nullptr);
  Application app;
  LevelRunner::Options o;
  o.versions.enemy = c.enemyVersion;
  o.enemyPrefab = prefab;
  o.enemyManName = c.man;
  o.randomSeed = 7;
  LevelRunner runner(app, o);
  ASSERT_TRUE(runner.Load("Levels/Campaign/Level02"));
  runner.RunUntilEnd(0.1);
  Enemy* rival = runner.GetLevel()->GetEnemy();
  ASSERT_NE(rival, nullptr);
  ASSERT_NE(rival->GetMan(), nullptr);
  // The template's "Man" material replaces the man's own skin.
  ASSERT_FALSE(rival->materials.empty());
  Color look = rival->materials[0].Colors().at("_BaseColor");
  int skins = 0;
  for (MeshRenderer* r : rival->GetMan()->GetNode()->GetComponentsInChildren<MeshRenderer>())
    for (const auto& m : r->SharedMaterials())
      if (m && m->name == "Man") {
        ++skins;
        EXPECT_EQ(m->Colors().at("_BaseColor"), look);
      }
  EXPECT_GE(skins, 10);
  Vector3 start = rival->CenterPosition();
  // The player walks too: a rival far ahead of him slows down.
  runner.autopilot.emplace();
  double t0 = Time::GameTime();
  runner.RunUntilEnd(4);
  EXPECT_GE(Time::GameTime() - t0, 3.9);
  rival = runner.GetLevel()->GetEnemy();
  ASSERT_NE(rival, nullptr);
  EXPECT_TRUE(rival->Alive());
  Vector3 fwd = runner.GetLevel()->RoadPose() * Vector3::forward();
  EXPECT_GT(Vector3::Dot(rival->CenterPosition() - start, fwd), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Enemies, RivalTemplate,
                         ::testing::Values(RivalCase{"Enemies/Enemy11", 11, "Robot"},
                                           RivalCase{"Enemies/Enemy12", 12, "Robot"}),
                         [](const auto& info) { return std::string(info.param.prefab).substr(8); });

// The armed rival's sword cuts the player down. Neither man steers towards the other, and the
// sword, held out in front of the rival, meets the player only when their paths cross, which a
// walk does by chance; so the player is set down with his hips across the sword once the rival has
// dropped in, facing as he walked, and both men are held on.
TEST(RivalTemplateTest, ArmedRivalsSwordCutsThePlayer) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  Application app;
  LevelRunner::Options o;
  o.versions.enemy = 12;
  o.enemyPrefab = Resources::LoadTemplate("Enemies/Enemy12");
  o.enemyManName = "Samurai";
  o.randomSeed = 2;
  LevelRunner runner(app, o);
  ASSERT_TRUE(runner.Load("Levels/Campaign/Level02"));
  runner.autopilot.emplace();
  // He walks on in his lane beside the rival instead of stepping away from the sword.
  runner.autopilot->rivalClearance = 0;
  runner.RunUntilEnd(0.5);
  Level* level = runner.GetLevel();
  ASSERT_NE(level->GetEnemy(), nullptr);
  auto blades = level->GetNode()->GetComponentsInChildren<Blade>();
  auto swords = level->GetEnemy()->GetNode()->GetComponentsInChildren<Blade>();
  ASSERT_EQ(swords.size(), 1u);
  EXPECT_EQ(blades.size(), swords.size());
  Man* player = level->GetPlayer()->GetMan();
  ASSERT_TRUE(player->Alive());
  player->Warp(swords[0]->EdgeCenter(), player->CenterBody()->GetNode()->Rotation());
  runner.RunUntilEnd(2);
  EXPECT_FALSE(player->Alive());
  EXPECT_EQ(player->Cause(), Man::CauseOfDeath::OtherBlade);
  EXPECT_TRUE(level->GetEnemy()->Alive());
}

// A seeded runner drops the rival of each level it starts where a runner with the same seed does,
// and a level started again (a retry) draws a new drop point.
TEST(RivalTemplateTest, SeededRunsDropAlikeAndRetriesDrawAnew) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  auto drops = [] {
    Application app;
    LevelRunner::Options o;
    o.UseEnemyVersion(12);
    o.randomSeed = 3;
    LevelRunner runner(app, o);
    std::vector<float> x;
    for (int start = 0; start < 3; ++start) {
      EXPECT_TRUE(runner.Load("Levels/Campaign/Level02"));
      runner.RunUntilEnd(0.02);
      Enemy* rival = runner.GetLevel()->GetEnemy();
      x.push_back(rival ? rival->CenterPosition().x : NAN);
    }
    return x;
  };
  std::vector<float> first = drops();
  EXPECT_EQ(drops(), first);
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[1], first[2]);
}

// A table played by the level runner brings the rival as the game's driver does: with variant 11
// from level index 4 on, with 12 from index 1 on, and the run report tells.
TEST(RivalTemplateTest, TablePlayBringsTheRivalFromTheVariantsLevelOn) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  for (auto [version, first] : {std::pair{11, 4}, std::pair{12, 1}}) {
    for (int index : {first - 1, first}) {
      Application app;
      LevelRunner::Options o;
      o.UseEnemyVersion(version);
      o.randomSeed = 5;
      LevelRunner runner(app, o);
      runner.PlayTable(LevelTable::Load("27"), index);
      runner.RunUntilEnd(0.5);
      ASSERT_NE(runner.GetLevel(), nullptr);
      bool present = runner.GetLevel()->GetEnemy() != nullptr;
      EXPECT_EQ(present, index >= first) << version << " at " << index;
      EXPECT_EQ(runner.Report().firstLevelRival, present) << version << " at " << index;
    }
  }
}
