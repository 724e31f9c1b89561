// Obstacle spheres: a blade that touches one cuts it by the plane through its edge into two capped
// bodies drawn with the cut-face material; a static-mesh obstacle is never cut.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/physics/PhysicsScene.h"
#include "game/hazards/DynamicObstacle.h"
#include "support/game/hazards/BladeRig.h"

namespace {
struct DynamicObstacleTest : ::testing::Test {
  Node root{"Scene"};
  PhysicsScene* scene = nullptr;

  void SetUp() override {
    Resources::SetBuildSourceDir(TW_SOURCE_DIR);
    scene = root.AddComponent<PhysicsScene>();
    scene->gravity = Vector3::zero();
  }
  DynamicObstacle* Place(Vector3 position, bool isStaticMesh = false) {
    Node* node = Instantiate(*Resources::LoadTemplate("Levels/Test/Obstacle"), &root);
    node->localPosition = position;
    auto* obstacle = node->GetComponent<DynamicObstacle>();
    obstacle->isStaticMesh = isStaticMesh;
    obstacle->ManualStart(nullptr, Vector3::zero());
    return obstacle;
  }
  // A flat blade with its edge along z sweeps along +x through the height y = 1.
  void Sweep() {
    BladeRig rig(&root, {-1, 1, 0}, Quaternion::AngleAxis(90, Vector3::right()), {0.4f, 1.2f, 0.02f});
    for (int i = 0; i < 30; ++i) {
      rig.Move({0.06f, 0, 0});
      scene->Step(0.02f);
    }
  }
  std::vector<DynamicObstacle*> Obstacles() { return root.GetComponentsInChildren<DynamicObstacle>(); }
  static float WorldVolume(const DynamicObstacle& o) {
    return o.GetModel()->CalcVolume() * o.meshRenderer->GetNode()->LocalToWorldMatrix().Determinant();
  }
};
}  // namespace

TEST_F(DynamicObstacleTest, ABladeCutsASphereAlongItsEdgeIntoTwoCappedBodies) {
  DynamicObstacle* sphere = Place({0, 1, 0});
  float volume = WorldVolume(*sphere);
  float mass = sphere->body->Mass();
  Sweep();

  auto all = Obstacles();
  ASSERT_EQ(all.size(), 2u);
  float volumeSum = 0, massSum = 0;
  for (DynamicObstacle* o : all) {
    EXPECT_TRUE(o->GetModel()->IsClosed(true));
    volumeSum += WorldVolume(*o);
    massSum += o->body->Mass();
    ASSERT_EQ(o->meshRenderer->GetMesh()->SubMeshCount(), 2);
    EXPECT_EQ(o->meshRenderer->SharedMaterials().back()->name, "ObstacleCut");
    // Both pieces roll on the course's coarse surface, as the whole sphere did.
    EXPECT_TRUE(o->collider->usesCoarseSurface);
  }
  EXPECT_NEAR(volumeSum, volume, volume * 0.01f);
  EXPECT_NEAR(massSum, mass, 1e-4f);
  EXPECT_EQ(all[1]->CutLevel(), 1);
  // The plane holds the edge (z) and the push (x): one piece lies above it, the other below.
  auto centre = [](DynamicObstacle* o) { return o->GetNode()->TransformPoint(o->GetModel()->CalcBounds().center); };
  Vector3 a = centre(all[0]), b = centre(all[1]);
  EXPECT_GT(std::fabs(a.y - b.y), 0.2f);
  EXPECT_LT(std::fabs(a.z - b.z), 0.1f);
  // The pieces fly on apart without being flung.
  for (DynamicObstacle* o : all) EXPECT_LT(o->body->Velocity().Magnitude(), 5);
}

TEST_F(DynamicObstacleTest, AStaticMeshObstacleIsNeverCut) {
  DynamicObstacle* sphere = Place({0, 1, 0}, true);
  EXPECT_EQ(sphere->GetModel(), nullptr);
  EXPECT_FALSE(sphere->Cut(Plane(Vector3::up(), -1)));
  Sweep();
  EXPECT_EQ(Obstacles().size(), 1u);
  EXPECT_EQ(sphere->CutCount(), 0);
}

TEST_F(DynamicObstacleTest, PiecesOfTheLastGenerationAreNotCut) {
  DynamicObstacle* sphere = Place({0, 1, 0});
  ASSERT_TRUE(sphere->Cut(Plane(Vector3::up(), -1)));
  DynamicObstacle* piece = Obstacles().back();
  ASSERT_NE(piece, sphere);
  ASSERT_TRUE(piece->Cut(Plane(Vector3::right(), 0)));
  DynamicObstacle* last = Obstacles().back();
  EXPECT_EQ(last->CutLevel(), 2);
  EXPECT_FALSE(last->Cut(Plane(Vector3::forward(), 0)));
  // A plane that misses the sphere leaves it whole but counts toward its cuts.
  EXPECT_FALSE(sphere->Cut(Plane(Vector3::up(), -5)));
  EXPECT_EQ(sphere->CutCount(), 2);
  EXPECT_FALSE(sphere->Cut(Plane(Vector3::right(), 0)));
}
