/*
 * Checks vectors, quaternions and matrices against results worked out by hand, and by going there
 * and back: Euler angles to a rotation and back, Exp after Log, a matrix times its inverse.
 * EXPECT_EQ is kept for results that must match exactly, and the helpers allow a small error
 * elsewhere. Angles go in as degrees, while Log answers in radians.
 */
#include <gtest/gtest.h>

#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
// q and -q are the same rotation, and their dot product is -1, hence the absolute value. The dot
// is the cosine of half the angle between the two, so it changes slowly near 1: an eps of 1e-5
// allows about half a degree.
void ExpectSameRotation(Quaternion a, Quaternion b, float eps = 1e-5f) {
  EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, eps);
}
}  // namespace

TEST(Vector3, NormalisesTinyVectorsToZero) {
  // The limit lies between the two lengths tried: 1e-5 still becomes zero, 2e-5 already gives a
  // unit vector.
  EXPECT_EQ(Vector3(1e-5f, 0, 0).Normalized(), Vector3::zero());
  EXPECT_EQ(Vector3(0, 0, 0).Normalized(), Vector3::zero());
  ExpectNear(Vector3(2e-5f, 0, 0).Normalized(), Vector3::right());
  ExpectNear(Vector3(3, 0, 4).Normalized(), Vector3(0.6f, 0, 0.8f));
}

TEST(Vector3, CrossOfTheAxesFollowsTheLeftHandedFrame) {
  // x cross y = z in the engine's formula (and therefore the picture is left-handed).
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
}

TEST(Vector3, ExactEqualityTreatsSignedZerosAlike) {
  EXPECT_EQ(Vector3(0.0f, -0.0f, 0.0f), Vector3(-0.0f, 0.0f, 0.0f));
  // A difference of 1e-7 counts for ==, but not for Approximately.
  EXPECT_NE(Vector3(0, 0, 1e-7f), Vector3::zero());
  EXPECT_TRUE(Vector3::Approximately(Vector3(0, 0, 1e-7f), Vector3::zero()));
}

TEST(Quaternion, AngleAxisRotatesLeftHanded) {
  // A positive turn about +y takes +z to +x (clockwise seen from above).
  ExpectNear(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
  // A positive turn about +x takes +y to +z.
  ExpectNear(Quaternion::AngleAxis(90, Vector3::right()) * Vector3::up(), Vector3::forward());
}

TEST(Quaternion, EulerRoundTrip) {
  const Vector3 cases[] = {{10, 20, 30}, {80, 190, 350}, {300, 45, 0}, {0, 0, 0}, {5, 359, 1}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::Euler(e);
    // The angles may come back as another triple for the same turn, so the rotations are compared
    // instead. The angles themselves are only compared for the plain case below.
    ExpectSameRotation(Quaternion::Euler(q.EulerAngles()), q, 1e-4f);
  }
  ExpectNear(Quaternion::Euler(10, 20, 30).EulerAngles(), Vector3(10, 20, 30), 1e-3f);
  // Gimbal lock still reproduces the rotation.
  Quaternion g = Quaternion::Euler(90, 30, 10);
  // With x at 90 degrees, y and z turn about the same line, so 30 and 10 cannot be told apart
  // afterwards; only their combined effect can be checked.
  ExpectSameRotation(Quaternion::Euler(g.EulerAngles()), g, 1e-4f);
}

TEST(Quaternion, LookAndFromTo) {
  Quaternion l = Quaternion::LookRotation(Vector3(1, 0, 0), Vector3::up());
  ExpectNear(l * Vector3::forward(), Vector3::right());
  ExpectNear(l * Vector3::up(), Vector3::up());
  // Up hint not perpendicular: made perpendicular.
  Quaternion t = Quaternion::LookRotation(Vector3(0, 0, 1), Vector3(0, 1, 1));
  // Taking the part along forward out of the hint (0, 1, 1) leaves (0, 1, 0).
  ExpectNear(t * Vector3::up(), Vector3::up());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  // Forward and up are parallel here, which leaves the roll open, so only the forward direction is
  // checked.
  ExpectNear(Quaternion::LookRotation(Vector3::up(), Vector3::up()) * Vector3::forward(), Vector3::up());

  // The second and fourth pairs point in opposite directions. Their cross product is zero and
  // gives no axis, so the half turn has to find one another way.
  const Vector3 pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 2, 3}, {-1, 0.5f, 2}},
                              {{1, 0, 0}, {-1, 0, 0}}};
  for (auto& p : pairs) ExpectNear(Quaternion::FromToRotation(p[0], p[1]) * p[0].Normalized(), p[1].Normalized());
}

TEST(Quaternion, LogIsShorterWayRound) {
  EXPECT_EQ(Quaternion::Log(Quaternion::identity()), Vector3::zero());
  Vector3 l = Quaternion::Log(Quaternion::AngleAxis(270, Vector3::up()));
  // 270 degrees one way is 90 the other way, so the result is -PI/2 about y: the axis times the
  // whole angle, not half of it.
  ExpectNear(l, Vector3(0, -Mathf::PI / 2, 0), 1e-5f);
  Quaternion q = Quaternion::AngleAxis(40, Vector3(1, 2, 3));
  ExpectNear(Quaternion::Log(q), Quaternion::Log(Quaternion{-q.x, -q.y, -q.z, -q.w}));
  ExpectSameRotation(Quaternion::Exp(Quaternion::Log(q)), q);
}

TEST(Matrix4x4, InverseAndDeterminant) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 70, -30), {2, 3, 0.5f});
  // The determinant is the product of the scales, 2 * 3 * 0.5 = 3; rotation and translation do not
  // change it.
  EXPECT_NEAR(m.Determinant(), 3.0f, 1e-4f);
  Matrix4x4 i = m * m.Inverse();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(i(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
  ExpectNear(m.MultiplyPoint3x4({0, 0, 0}), {1, 2, 3});
  // Flattening y to 0 loses information, so there is no inverse, and a default-constructed matrix
  // is returned in its place.
  Matrix4x4 singular = Matrix4x4::Scale({1, 0, 1});
  EXPECT_EQ(singular.Determinant(), 0.0f);
  EXPECT_EQ(singular.Inverse(), Matrix4x4());
}
