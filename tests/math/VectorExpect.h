/*
 * Each overload compares component by component with its own EXPECT_NEAR, so one mismatch does not
 * hide the others. The tolerance is an absolute difference, so large values need a wider one than
 * the default.
 */
#pragma once
// Component-wise closeness checks for the numerics tests.
#include <gtest/gtest.h>

#include "engine/Color.h"
#include "engine/Vector3.h"

inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(Color actual, Color expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}
