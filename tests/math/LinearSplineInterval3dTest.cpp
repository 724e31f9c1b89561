#include "math/LinearSplineInterval3d.h"

#include <gtest/gtest.h>

#include "math/VectorExpect.h"

TEST(LinearSplineInterval3d, ValueDerivativeAndABoxAroundTheWholeSegment) {
  LinearSplineInterval3d segment(Vector3(1, -2, 0), Vector3(0, 0, 5), 2, 4);
  ExpectNear(segment.Evaluate(2), Vector3(0, 0, 5));
  ExpectNear(segment.Evaluate(4), Vector3(2, -4, 5));
  ExpectNear(segment.EvaluateDerivative(3), Vector3(1, -2, 0));
  ExpectNear(segment.center, Vector3(1, -2, 5));
  // Both ends lie in the box, so the box distance is a true lower bound of the distance to the segment.
  EXPECT_EQ(segment.MinimumSqDistance(Vector3(0, 0, 5)), 0.0f);
  EXPECT_EQ(segment.MinimumSqDistance(Vector3(2, -4, 5)), 0.0f);
  EXPECT_FLOAT_EQ(segment.MinimumSqDistance(Vector3(3, 0, 5)), 1.0f);
  EXPECT_EQ(segment.ToString(), "2.0-4.0 (1.0000, -2.0000, 0.0000)t + (0.0000, 0.0000, 5.0000)");
}
