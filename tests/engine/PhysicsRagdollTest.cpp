#include <gtest/gtest.h>

#include "support/engine/physics/RagdollDrop.h"

TEST(PhysicsRagdollTest, DroppedOnBumpyCourseStaysFiniteSlowNearbyAndSettles) {
  // A few drops here; tools/ragdolldrop runs a hundred.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    RagdollDrop::Result r = RagdollDrop::Run(seed);
    EXPECT_TRUE(r.finite) << seed;
    EXPECT_LT(r.maxSpeed, 30) << seed;
    EXPECT_LT(r.maxDistance, 5) << seed;
    EXPECT_LT(r.finalEnergy, 2) << seed;
  }
}
