/*
 * Scores a goal through OnGoal, advances the glow with ManualUpdate, and reads the colour back
 * from the renderer's first material. The shared material is assigned before ManualStart, and the
 * fixture keeps its own pointer to it to compare the two afterwards.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/render/Material.h"
#include "game/Goal.h"

namespace {
struct GoalFixture : ::testing::Test {
  Node root{"Goal"};
  Goal* goal;
  MeshRenderer* renderer;
  std::shared_ptr<Material> shared = std::make_shared<Material>();
  void SetUp() override {
    renderer = root.AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(shared);
    goal = root.AddComponent<Goal>();
    goal->renderer = renderer;
    goal->ManualStart();
  }
  float Emission() { return renderer->MaterialForSubMesh(0)->GetColor("_EmissionColor").r; }
};
}  // namespace

TEST_F(GoalFixture, Version7GlowsAtFourAndDecaysOnACopy) {
  goal->OnGoal(7);
  EXPECT_FLOAT_EQ(goal->Flash(), 4);
  goal->ManualUpdate(0.1f);
  EXPECT_NEAR(goal->Flash(), 4 * 0.7f, 1e-5f);
  EXPECT_NEAR(Emission(), 4 * 0.7f, 1e-5f);
  EXPECT_EQ(shared->GetColor("_EmissionColor").r, 0.0f);  // the shared material stays dark
  // Four more seconds of decay, in steps a fifth as long as the one above.
  for (int i = 0; i < 200; ++i) goal->ManualUpdate(0.02f);
  EXPECT_LT(Emission(), 0.01f);
}

TEST_F(GoalFixture, OtherVersionsLeaveItUnlit) {
  goal->OnGoal(1);
  goal->ManualUpdate(0.1f);
  EXPECT_EQ(goal->Flash(), 0.0f);
  EXPECT_EQ(Emission(), 0.0f);
}
