/*
 * Runs a small flat course frame by frame and checks how the level places its player, finds
 * ground, judges falls, passes on sounds and vibration, and sends in rivals. A test picks rule
 * versions in a Versions value, Start turns them into start options and builds the course under
 * root, and Frame advances it. The sound and vibrator fakes record what the level asks for, and
 * FakePerson lets fall checks run without a simulated body. Tests with several levels call
 * TearDown between them, because it removes only the first child of root.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/MeshRenderer.h"
#include "framework/ISoundManager.h"
#include "framework/IVibrator.h"
#include "game/Enemy.h"
#include "game/Goal.h"
#include "game/Ground.h"
#include "game/Level.h"
#include "game/ManPart.h"
#include "game/Player.h"
#include "game/men/ManDefault.h"
#include "mesh/Plane.h"

namespace {
// A flat straight course along +z (centre line at y = 0, 24 units), a player and a goal pad at z 20
// whose top lies 0.08 above the road.
const char* kCourse = R"({
  "name": "TestCourse",
  "components": [{"type": "Level", "startZOffset": 4, "startYOffset": 1.25, "terrain": "Terrain"}],
  "children": [
    {"name": "Terrain", "components": [
       {"type": "RouteTerrain", "meshRenderer": "Terrain", "collider": "Terrain", "octaves": 2, "xMeshGridCount": 8,
        "yScale": 0},
       {"type": "MeshRenderer"}, {"type": "TriangleMeshCollider"}, {"type": "Ground"}],
     "children": [
       {"name": "P0", "position": [0, 0, 0], "components": [{"type": "RouteTerrainPoint", "sectorAngle": 60, "width": 12}]},
       {"name": "P1", "position": [0, 0, 24], "components": [{"type": "RouteTerrainPoint", "sectorAngle": 60, "width": 12}]}]},
    {"name": "Player", "position": [0, 1.3, 4], "components": [{"type": "Player"}]},
    {"name": "Goal", "position": [0, -0.12, 20], "components": [
       {"type": "Goal", "renderer": "Goal", "markerSize": [6, 0.4, 3]}, {"type": "MeshRenderer"},
       {"type": "BoxCollider", "size": [6, 0.4, 3]}, {"type": "Ground"}]}
  ]
})";

struct Played {
  std::string name;
  float volume, pitch;
};
struct RecordingSound : Velbo::ISoundManager {
  std::vector<Played> played;
  int PlaySe(const std::string& name, float volume, bool, bool, float pitch, float, bool) override {
    played.push_back({name, volume, pitch});
    return 0;
  }
};
struct CountingVibrator : Velbo::HyperCasual::IVibrator {
  int weak = 0, strong = 0;
  bool HasVibrator() const override { return true; }
  bool VibrationEnabled() const override { return true; }
  void SetEnableVibration(bool) override {}
  void VibrateWeak() override { ++weak; }
  void VibrateStrong() override { ++strong; }
};

// A person that is only a point with a velocity.
struct FakePerson : IPlayer {
  Vector3 mass, velocity;
  bool alive = true;
  // Starts as Crash so that a check for Fall can pass only if Die was called with it.
  Man::CauseOfDeath cause = Man::CauseOfDeath::Crash;
  Man* GetMan() const override { return nullptr; }
  Vector3 CenterPosition() const override { return mass; }
  Vector3 MassCenter() const override { return mass; }
  Vector3 CenterVelocity() const override { return velocity; }
  Vector3 LastMoveForward() const override { return Vector3::forward(); }
  bool Goaled() const override { return false; }
  bool Alive() const override { return alive; }
  bool Crashed() const override { return false; }
  void Die(Man::CauseOfDeath c) override {
    alive = false;
    cause = c;
  }
};

struct Versions {
  int death = 0, sound = 21, vibration = 0, enemy = 0;
  std::string man = "Default";
  std::shared_ptr<const Template> enemyPrefab = nullptr;
  std::string enemyMan = "";
};

class LevelFixture : public ::testing::Test {
 protected:
  Node root{"Main"};
  Level* level = nullptr;
  RecordingSound sound;
  CountingVibrator vibrator;
  Node camera{"Camera"};
  LogCapture logs;

  Level::StartOptions Options(const Versions& v) {
    Level::StartOptions o;
    o.soundManager = &sound;
    o.manName = v.man;
    o.enemyPrefab = v.enemyPrefab;
    o.enemyManName = v.enemyMan;
    o.vibrator = &vibrator;
    o.variants = VariantSettings::FromVersions(
        {.deathCondition = v.death, .enemy = v.enemy, .sound = v.sound, .vibration = v.vibration});
    return o;
  }
  void Start(const Versions& v) {
    Template tpl = Template::Parse(kCourse, "TestCourse");
    level = Instantiate(tpl, &root)->GetComponent<Level>();
    level->ManualStart(Options(v));
  }
  // The flush follows each update, so nodes the level destroyed are gone before a test looks at
  // it.
  void Frame(float dt) {
    level->ManualUpdate(dt, &camera);
    Node::FlushDestroyed();
  }
  // Tests with several cases call this between levels and gtest calls it once more at the end,
  // when root may already be empty. The level has to go here because it is given pointers to sound
  // and vibrator, which are members declared after root and so are destroyed before it.
  void TearDown() override {
    if (root.ChildCount() == 0) return;
    root.Child(0)->SetActive(false);
    Node::Destroy(root.Child(0));
    Node::FlushDestroyed();
  }
};
}  // namespace

TEST_F(LevelFixture, StartPutsThePlayerOnTheRoadAndFindsItsPose) {
  Start({});
  ASSERT_NE(level->GetPlayer()->GetMan(), nullptr);
  Vector3 c = level->GetPlayer()->CenterPosition();
  // The start offsets are 4 along the course and 1.25 up, so the player begins at 4 of 24 units, a
  // progress of about 0.167.
  EXPECT_NEAR(c.z, 4, 1e-3f);
  EXPECT_NEAR(c.y, 1.25f, 0.05f);
  EXPECT_NEAR(level->RoadCenter().z, 4, 1e-2f);
  EXPECT_NEAR(level->RoadParameter(), 4, 1e-2f);
  EXPECT_NEAR(level->Progress(), 4.0f / 24, 1e-3f);
  EXPECT_NEAR((level->RoadPose() * Vector3::forward()).z, 1, 1e-4f);
  // The width of 12 is measured along an arc of 60 degrees: the radius is 12 / 1.047 = 11.46, and
  // the straight width is the chord, 2 × 11.46 × sin 30° = 11.46.
  EXPECT_NEAR(level->RoadWidth(), 2 * (12 / (Mathf::PI / 3)) * std::sin(Mathf::PI / 6), 1e-3f);
  EXPECT_FALSE(level->End());
}

// The colour the player chose reaches the body of his man (and the pieces cut off him), while the
// face keeps its own colours.
TEST_F(LevelFixture, PlayersManWearsTheChosenColourButNotOnHisFace) {
  Template tpl = Template::Parse(kCourse, "TestCourse");
  level = Instantiate(tpl, &root)->GetComponent<Level>();
  Level::StartOptions o = Options({});
  o.manColor = Vector3(0.1f, 0.3f, 0.8f);
  level->ManualStart(o);
  auto* man = dynamic_cast<ManDefault*>(level->GetPlayer()->GetMan());
  ASSERT_NE(man, nullptr);
  auto colorOf = [](const ManPart* part) {
    return part->GetNode()->Find(part->GetNode()->Name() + "Mesh")->GetComponent<MeshRenderer>()->SharedMaterial(0)->GetColor("_BaseColor");
  };
  Color body = colorOf(man->hips);
  EXPECT_GT(body.b, body.r + 0.5f);
  for (const ManPart* part : {man->head, man->thighL, man->forearmR}) EXPECT_EQ(colorOf(part), body);
  Node* eye = man->head->GetNode()->Find("eyeL");
  ASSERT_NE(eye, nullptr);
  // The chosen blue is 0.8, so a blue below 0.2 shows that the eye was not tinted.
  EXPECT_LT(eye->GetComponent<MeshRenderer>()->SharedMaterial(0)->GetColor("_BaseColor").b, 0.2f);

  ManPart* thigh = man->thighL;
  // Halfway between the joints at the two ends of the thigh, so the horizontal plane at this
  // height passes through the thigh itself.
  Vector3 mid = (thigh->Body()->AnchorWorldPosition() + man->lowerLegL->Body()->AnchorWorldPosition()) * 0.5f;
  ASSERT_TRUE(thigh->Cut(Plane(Vector3::up(), -mid.y), false));
  EXPECT_EQ(colorOf(thigh), body);
}

TEST_F(LevelFixture, GroundProbeSeesTheGoalPadUnlessItIsLeftOut) {
  Start({});
  float y;
  ASSERT_TRUE(Level::TryGetGroundY({0, 50, 20}, y, false));
  EXPECT_NEAR(y, 0.08f, 1e-3f);  // the pad is nearer than the road beneath it
  ASSERT_TRUE(Level::TryGetGroundY({0, 50, 20}, y, true));
  EXPECT_NEAR(y, 0, 1e-3f);
  // z 40 lies past the end of the 24-unit course; a miss returns false and sets y to -FLT_MAX.
  EXPECT_FALSE(Level::TryGetGroundY({0, 50, 40}, y, false));
  EXPECT_EQ(y, -FLT_MAX);
  // From inside the man, his own legs below are not ground: the road under them is.
  ASSERT_TRUE(Level::TryGetGroundY(level->GetPlayer()->MassCenter(), y, true));
  EXPECT_NEAR(y, 0, 0.1f);
}

TEST_F(LevelFixture, FallChecksByDeathConditionVersion) {
  // Version 7 kills at -11 but not at -9, and only while he falls; version 8 spares him at -11 and
  // kills at -16. Versions 0 and 3 leave him alive even at -50 and return the goal's height in
  // place of -FLT_MAX.
  struct Case {
    int version;
    float y, vy;
    bool dies;
    float returned;  // NaN: the goal's height
  } cases[] = {
      {7, -11, -1, true, -FLT_MAX},  {7, -11, 1, false, -FLT_MAX}, {7, -9, -1, false, -FLT_MAX},
      {8, -11, -1, false, -FLT_MAX}, {8, -16, -1, true, -FLT_MAX}, {5, -3, -1, true, -FLT_MAX},
      {0, -50, -1, false, NAN},      {3, -50, -1, false, NAN},
  };
  for (const Case& c : cases) {
    Start({.death = c.version, .man = ""});
    FakePerson person;
    // Off to the side of the course, so that nothing lies below him along his motion.
    person.mass = {30, c.y, 10};
    person.velocity = {0, c.vy, 0};
    float h = level->CheckPositionalDeath(person);
    EXPECT_EQ(!person.alive, c.dies) << c.version << " at " << c.y;
    if (c.dies) {
      EXPECT_EQ(person.cause, Man::CauseOfDeath::Fall);
    }
    if (std::isnan(c.returned))
      EXPECT_FLOAT_EQ(h, level->GetGoal()->GetNode()->Position().y) << c.version;
    else
      EXPECT_EQ(h, c.returned) << c.version;
    TearDown();
  }
}

TEST_F(LevelFixture, GroundAlongTheFallSavesHim) {
  Start({.death = 5, .man = ""});
  FakePerson person;
  // Below the road and falling, but heading for a ledge that is ground.
  Node* ledge = root.Child(0)->AddChild("Ledge");
  // The ledge spans x 28 to 32 and z 8 to 12 with its top at -19.5, straight under a person at x
  // 30, z 10 who falls along y.
  ledge->localPosition = {30, -20, 10};
  ledge->AddComponent<BoxCollider>()->size = {4, 1, 4};
  ledge->AddComponent<Ground>();
  person.mass = {30, -5, 10};
  person.velocity = {0, -3, 0};
  level->CheckPositionalDeath(person);
  EXPECT_TRUE(person.alive);
  // The collider stays and the Ground component alone goes, so the second check shows that it is
  // Ground which saves him. The flush makes the removal take effect before that check.
  Node::Destroy(ledge->GetComponent<Ground>());
  Node::FlushDestroyed();
  level->CheckPositionalDeath(person);
  EXPECT_FALSE(person.alive);
}

TEST_F(LevelFixture, PositionalSoundFallsOffWithDistance) {
  // At distances 0 and 1 nothing is lost, so 0 does not upset the falloff. At 30 both versions
  // lose 24.771, but version 21 also lowers the pitch, to 0.1^0.333 or about 0.46.
  struct Case {
    int version;
    float distance;
    float expectVolume, expectPitch;
  } cases[] = {
      {17, 30, -10 - 24.771f, 1}, {17, 1, -10, 1}, {17, 0, -10, 1},
      {21, 30, -10 - 24.771f, std::pow(0.1f, 0.333f)}, {21, 1, -10, 1},
  };
  for (const Case& c : cases) {
    Start({.sound = c.version, .man = ""});
    Frame(0);  // the camera at the origin becomes the listener
    level->PlaySe(nullptr, "clip", -10, 1, {0, 0, c.distance}, true, Level::Vibration::None);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_NEAR(sound.played[0].volume, c.expectVolume, 1e-2f) << c.version << " at " << c.distance;
    EXPECT_NEAR(sound.played[0].pitch, c.expectPitch, 1e-4f) << c.version << " at " << c.distance;
    // The recorder belongs to the fixture and outlives each level, so the next case needs it
    // emptied.
    sound.played.clear();
    TearDown();
  }
}

TEST_F(LevelFixture, OldSoundVersionsHearOnlyThePlayersMan) {
  Start({.sound = 16, .vibration = 24});
  Man* mine = level->GetPlayer()->GetMan();
  ASSERT_NE(mine, nullptr);
  // A null source is not the player's man, so version 16 drops both the sound and the vibration,
  // although vibration version 24 would allow the latter.
  level->PlaySe(nullptr, "rival", -10, 1, {0, 0, 50}, false, Level::Vibration::Strong);
  EXPECT_TRUE(sound.played.empty());
  EXPECT_EQ(vibrator.strong, 0);
  level->PlaySe(mine, "mine", -10, 1.5f, {0, 0, 50}, false, Level::Vibration::Weak);
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0].volume, -10);  // no distance rule in these versions
  EXPECT_EQ(sound.played[0].pitch, 1.5f);
  EXPECT_EQ(vibrator.weak, 1);
}

TEST_F(LevelFixture, VibrationOnlyFromVersion24) {
  for (int version : {23, 24}) {
    Start({.vibration = version, .man = ""});
    level->PlaySe(nullptr, "hit", -10, 1, {}, false, Level::Vibration::Strong);
    level->PlaySe(nullptr, "hit", -10, 1, {}, false, Level::Vibration::None);
    TearDown();
  }
  // The counters run on over both versions, so this total is what version 24 alone adds, for
  // Strong but not for None.
  EXPECT_EQ(vibrator.strong, 1);
  EXPECT_EQ(vibrator.weak, 0);
}

namespace {
std::shared_ptr<const Template> RivalTemplate() {
  return std::make_shared<Template>(
      Template::Parse(R"({"name": "Enemy", "components": [{"type": "Enemy"}]})", "TestEnemy"));
}
}  // namespace

// These are the neighbours of 11 and 12. Template and man are both supplied, so the version is
// what keeps the rival away.
TEST_F(LevelFixture, RivalOnlyForVersions11And12) {
  for (int version : {10, 13}) {
    Start({.enemy = version, .enemyPrefab = RivalTemplate(), .enemyMan = "Default"});
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(level->GetEnemy(), nullptr) << version;
    EXPECT_EQ(level->EnemiesSpawned(), 0) << version;
    TearDown();
  }
}

TEST_F(LevelFixture, FirstRivalDropsInAheadAndToOneSide) {
  // The first rival is due in the very first update: 3 ahead of the player, 0.75 to 1.5 to either
  // side and 2 above the ground at his own x and z.
  Start({.enemy = 12, .enemyPrefab = RivalTemplate(), .enemyMan = "Default"});
  Frame(0.02f);
  Enemy* rival = level->GetEnemy();
  ASSERT_NE(rival, nullptr);
  Vector3 p = rival->CenterPosition();
  Vector3 player = level->GetPlayer()->CenterPosition();
  EXPECT_NEAR(p.z - player.z, 3, 0.05f);
  EXPECT_GE(std::fabs(p.x), 0.75f - 1e-3f);
  EXPECT_LE(std::fabs(p.x), 1.5f + 1e-3f);
  float ground;
  ASSERT_TRUE(Level::TryGetGroundY({p.x, 100, p.z}, ground, true));
  EXPECT_NEAR(p.y - ground, 2, 1e-3f);
}

// Seeded levels draw the same drop points; different seeds reach both sides of the road.
TEST_F(LevelFixture, SeededLevelsDropTheirRivalsAlike) {
  // Builds a fresh level for each seed and gives NaN if no rival came. The seed is set before
  // ManualStart, ahead of any draw the start or the first frame makes.
  auto dropX = [&](uint32_t seed) {
    Template tpl = Template::Parse(kCourse, "TestCourse");
    level = Instantiate(tpl, &root)->GetComponent<Level>();
    level->SeedRandom(seed);
    level->ManualStart(Options({.death = 0, .enemy = 12, .enemyPrefab = RivalTemplate(), .enemyMan = "Default"}));
    Frame(0.02f);
    float x = level->GetEnemy() ? level->GetEnemy()->CenterPosition().x : NAN;
    TearDown();
    return x;
  };
  float first = dropX(7);
  ASSERT_FALSE(std::isnan(first));
  EXPECT_EQ(dropX(7), first);
  bool left = false, right = false;
  for (uint32_t seed = 0; seed < 16 && !(left && right); ++seed) (dropX(seed) < 0 ? left : right) = true;
  EXPECT_TRUE(left && right);
}

TEST_F(LevelFixture, CrashedRivalLiesThreeSecondsOthersGoAtOnce) {
  Start({.enemy = 11, .enemyPrefab = RivalTemplate(), .enemyMan = "Default"});
  Frame(0.1f);
  Enemy* first = level->GetEnemy();
  ASSERT_NE(first, nullptr);
  first->Die(Man::CauseOfDeath::Crash);
  ASSERT_TRUE(first->Crashed());
  // 29 frames of 0.1 stay just under the three seconds. The next step of 0.15 brings the sum to
  // 3.05, far enough past the limit that rounding in the float sum cannot matter.
  for (int i = 0; i < 29; ++i) Frame(0.1f);
  EXPECT_EQ(level->GetEnemy(), first);  // 2.9 s
  Frame(0.15f);
  EXPECT_EQ(level->EnemiesSpawned(), 2);
  Enemy* second = level->GetEnemy();
  ASSERT_NE(second, nullptr);
  // A replacement drops from 10 up, 10 ahead and 2.5 to 5 to one side.
  Vector3 p = second->CenterPosition();
  EXPECT_NEAR(p.z - level->GetPlayer()->CenterPosition().z, 10, 0.05f);
  EXPECT_GE(std::fabs(p.x), 2.5f - 1e-3f);
  EXPECT_LE(std::fabs(p.x), 5 + 1e-3f);
  float ground;
  ASSERT_TRUE(Level::TryGetGroundY({p.x, 100, p.z}, ground, true));
  EXPECT_NEAR(p.y - ground, 10, 1e-3f);

  // A fall does not count as crashed, so there is no wait and the third rival comes in the next
  // update.
  second->Die(Man::CauseOfDeath::Fall);
  ASSERT_FALSE(second->Crashed());
  Frame(0.02f);
  EXPECT_EQ(level->EnemiesSpawned(), 3);
}

TEST_F(LevelFixture, TheLevelEndsWhenThePlayerDiesOrReachesTheGoal) {
  Start({});
  Frame(0.02f);
  EXPECT_FALSE(level->End());
  // End is read after one more update; a crash ends the level without clearing it.
  level->GetPlayer()->Die(Man::CauseOfDeath::Crash);
  Frame(0.02f);
  EXPECT_TRUE(level->End());
  EXPECT_FALSE(level->Cleared());
  EXPECT_TRUE(level->PlayerCrashed());
}

// A rival that cannot be made (his man has no template, or his template is not a rival) is tried
// once, logged once, and the level goes on without him instead of trying every frame.
TEST_F(LevelFixture, ARivalThatCannotBeMadeIsTriedOnce) {
  struct Case {
    std::shared_ptr<const Template> prefab;
    const char* man;
    const char* line;
  } cases[] = {
      {RivalTemplate(), "NoSuchMan", "Can't Load Man: NoSuchMan"},
      {std::make_shared<Template>(Template::Parse(R"({"name": "NotARival"})", "NotARival")), "Default",
       "the rival template has no Enemy"},
  };
  for (const Case& c : cases) {
    Start({.enemy = 12, .enemyPrefab = c.prefab, .enemyMan = c.man});
    // Drops what the start logged, so that the limit below counts the lines of these frames alone.
    // A logged failure in each of the ten frames would exceed it.
    logs.Clear();
    for (int i = 0; i < 10; ++i) Frame(0.02f);
    EXPECT_EQ(level->GetEnemy(), nullptr) << c.man;
    EXPECT_LE(level->EnemiesSpawned(), 1) << c.man;
    EXPECT_TRUE(logs.Contains(c.line, LogType::Error)) << c.man;
    EXPECT_LE(logs.Count(LogType::Error), 2) << c.man;
    EXPECT_FALSE(level->End()) << c.man;
    TearDown();
  }
}
