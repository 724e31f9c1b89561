#include <gtest/gtest.h>

#include "support/engine/physics/RagdollDrop.h"

TEST(PhysicsRagdollTest, DroppedOnBumpyCourseStaysFiniteSlowNearbyAndSettles) {
  // A few drops here; tools/ragdolldrop runs a hundred. 8 s: the slowest of these rolls off a bump
  // for six.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    RagdollDrop::Result r = RagdollDrop::Run(seed, 400);
    EXPECT_TRUE(r.finite) << seed;
    EXPECT_LT(r.maxSpeed, 30) << seed;
    EXPECT_LT(r.maxDistance, 5) << seed;
    EXPECT_LT(r.finalEnergy, 2) << seed;
  }
}
