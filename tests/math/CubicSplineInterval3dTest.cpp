/*
 * Checks one polynomial piece of a 3D curve through its two factories and its two constructors.
 * The coefficients count in τ = t − t0, the time since the piece begins, while the evaluation
 * calls take the absolute t. Construction also fills center and extent, the box that
 * MinimumSqDistance measures against, so the tests compare that box with the true span of the
 * curve.
 */
#include "math/CubicSplineInterval3d.h"

#include <gtest/gtest.h>

#include "math/VectorExpect.h"

TEST(CubicSplineInterval3d, VelocityZeroStepsSmoothlyBetweenItsPoints) {
  const Vector3 p0(1, 2, 3), p1(5, -2, 3);
  auto step = CubicSplineInterval3d::CreateVelocityZero(p0, p1, 2, 4);
  ExpectNear(step.Evaluate(2), p0);
  ExpectNear(step.Evaluate(4), p1);
  ExpectNear(step.Evaluate(3), (p0 + p1) * 0.5f);
  ExpectNear(step.EvaluateDerivative(2), Vector3::zero());
  ExpectNear(step.EvaluateDerivative(4), Vector3::zero());
  // Its box is exactly the span of the two points.
  ExpectNear(step.center, Vector3(3, 0, 3));
  ExpectNear(step.extent, Vector3(2, 2, 0));
}

TEST(CubicSplineInterval3d, FromAccelMatchesItsEndValuesAndCurvature) {
  const Vector3 p0(0, 0, 0), p1(2, 1, 0), c0(0.5f, 0, 0), c1(-1, 2, 0);
  // Two end points and two end accels fix the four coefficients of an axis. For x, with a length
  // of 2: a3 = (−1 − 0.5) / 6 = −0.25, a2 = 0.5, a1 = 1 and a0 = 0, which gives −2 + 2 + 2 = 2 at
  // the end.
  auto piece = CubicSplineInterval3d::CreateFromAccel(p0, p1, c0, c1, 1, 3);
  ExpectNear(piece.Evaluate(1), p0);
  ExpectNear(piece.Evaluate(3), p1);
  // The accel values are half the second derivative at the ends.
  ExpectNear(piece.EvaluateSecondDerivative(1), c0 * 2, 1e-5f);
  ExpectNear(piece.EvaluateSecondDerivative(3), c1 * 2, 1e-5f);
  Vector3 value, derivative;
  piece.Evaluate(value, derivative, 2.5f);
  ExpectNear(value, piece.Evaluate(2.5f));
  ExpectNear(derivative, piece.EvaluateDerivative(2.5f));
}

TEST(CubicSplineInterval3d, BoxReachesAnInteriorTurningValue) {
  // y = −τ² + 2τ on [0, 2] peaks at 1 in the middle, while both ends are 0.
  CubicSplineInterval3d arch(Vector3::zero(), Vector3(0, -1, 0), Vector3(1, 2, 0), Vector3(0, 0, 7), 10, 12);
  ExpectNear(arch.center, Vector3(1, 0.5f, 7));
  ExpectNear(arch.extent, Vector3(1, 0.5f, 0));
  EXPECT_EQ(arch.MinimumSqDistance(Vector3(1, 1, 7)), 0.0f);
  EXPECT_FLOAT_EQ(arch.MinimumSqDistance(Vector3(1, 3, 7)), 4.0f);
}

TEST(CubicSplineInterval3d, ConstantPieceAndText) {
  // The piece has zero length, so an evaluation that divided by t1 − t0 would fail here.
  CubicSplineInterval3d point(Vector3(1, 2, 3), 5);
  EXPECT_EQ(point.BeginT(), 5.0f);
  EXPECT_EQ(point.EndT(), 5.0f);
  ExpectNear(point.Evaluate(-100), Vector3(1, 2, 3));
  ExpectNear(point.EvaluateDerivative(8), Vector3::zero());
  EXPECT_EQ(point.extent, Vector3::zero());

  CubicSplineInterval3d cubic(Vector3(1, 0, 0), Vector3(0, -0.5f, 0), Vector3(0, 0, 0.25f), Vector3(1, 2, 3), 0, 1.5f);
  EXPECT_EQ(cubic.ToString(),
            "0.0-1.5 (1.0000, 0.0000, 0.0000)t^3 + (0.0000, -0.5000, 0.0000)t^2 + (0.0000, 0.0000, 0.2500)t + "
            "(1.0000, 2.0000, 3.0000)");
}
