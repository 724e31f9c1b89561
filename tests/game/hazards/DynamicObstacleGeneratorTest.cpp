// An obstacle generator spawns up to its capacity at its interval, pieces cut from its obstacles
// count toward the capacity, and obstacles behind the camera are destroyed and make room again.
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/physics/PhysicsScene.h"
#include "game/hazards/DynamicObstacle.h"
#include "game/hazards/DynamicObstacleGenerator.h"

namespace {
struct DynamicObstacleGeneratorTest : ::testing::Test {
  Node root{"Scene"};
  Node* camera = nullptr;
  DynamicObstacleGenerator* generator = nullptr;
  int spawns = 0;

  void SetUp() override {
    Resources::SetBuildSourceDir(TW_SOURCE_DIR);
    root.AddComponent<PhysicsScene>();
    camera = root.AddChild("Camera");
    Node* node = root.AddChild("Generator");
    node->localPosition = {0, 5, 10};
    generator = node->AddComponent<DynamicObstacleGenerator>();
    generator->obstaclePrefab = "Levels/Test/Obstacle";
    generator->capacity = 4;
    generator->interval = 1;
    generator->emitRadius = 2;
    generator->emitRotation = 3;
    generator->ManualStart();
  }
  // Frame updates of 0.5 s; counts the obstacles that appeared.
  void Update(int frames) {
    for (int i = 0; i < frames; ++i) {
      size_t before = generator->Obstacles().size();
      generator->ManualUpdate(0.5f, camera);
      Node::FlushDestroyed();
      if (generator->Obstacles().size() > before) spawns += (int)(generator->Obstacles().size() - before);
    }
  }
};
}  // namespace

TEST_F(DynamicObstacleGeneratorTest, SpawnsUpToItsCapacityAndRefillsAfterCulling) {
  Update(1);
  EXPECT_EQ(spawns, 1);  // the first one at once (initial timer 0)
  Update(6);
  EXPECT_EQ(spawns, 4);  // then one a second
  for (DynamicObstacle* o : generator->Obstacles()) {
    EXPECT_EQ(o->GetNode()->Parent(), generator->GetNode());
    EXPECT_LE((o->GetNode()->Position() - generator->GetNode()->Position()).Magnitude(), 2 + 1e-4f);
    EXPECT_EQ(o->Generator(), generator);
  }
  float frozen = generator->Timer();
  Update(10);
  EXPECT_EQ(spawns, 4);
  EXPECT_EQ(generator->Timer(), frozen);

  // The camera moves 100 ahead: every obstacle lies 90 behind it, beyond the cull distance of 16.
  camera->localPosition = {0, 0, 100};
  Update(1);
  EXPECT_TRUE(generator->Obstacles().empty());
  EXPECT_EQ(generator->GetNode()->ChildCount(), 0);
  camera->localPosition = {0, 0, 0};
  Update(1);
  EXPECT_EQ(spawns, 4);  // the timer runs down again first
  Update(1);
  EXPECT_EQ(spawns, 5);
}

TEST_F(DynamicObstacleGeneratorTest, CutPiecesCountTowardTheCapacity) {
  Update(1);
  ASSERT_EQ(generator->Obstacles().size(), 1u);
  DynamicObstacle* first = generator->Obstacles().front();
  Vector3 c = first->body->WorldCenterOfMass();
  ASSERT_TRUE(first->Cut(Plane::FromNormalAndPoint(Vector3::up(), c)));
  ASSERT_EQ(generator->Obstacles().size(), 2u);
  EXPECT_EQ(generator->Obstacles()[1]->GetNode()->Parent(), generator->GetNode());
  Update(20);
  EXPECT_EQ(spawns, 3);  // two more spawns, then the capacity of 4 is reached
  EXPECT_EQ(generator->Obstacles().size(), 4u);
}
