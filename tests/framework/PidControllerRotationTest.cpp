// Orientation controllers: the rotation-vector error, the natural frame, the one-wrap angle
// normalisation, the single-axis controllers and the diagnostic lines.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "framework/PidControllerPitch.h"
#include "framework/PidControllerRoll.h"
#include "framework/PidControllerRotation.h"
#include "framework/PidControllerYaw.h"
#include "framework/PidDebug.h"

using namespace Velbo;

static void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(PidControllerRotationTest, ErrorIsRotationVectorFromCurrentToGoal) {
  PidSettings s(1, 0, 0);
  PidControllerRotation pid(s);
  Quaternion goal = Quaternion::AngleAxis(30, Vector3::up());
  ExpectNear(pid.Update(Quaternion::identity(), goal, 0.02f, 1), Vector3::up() * (30 * Mathf::Deg2Rad));
  // The same goal reached through -q gives the same error; updateRatio scales it.
  Quaternion neg{-goal.x, -goal.y, -goal.z, -goal.w};
  pid.Reset();
  ExpectNear(pid.Update(Quaternion::identity(), neg, 0.02f, 0.5f), Vector3::up() * (15 * Mathf::Deg2Rad));
}

TEST(PidControllerRotationTest, LongWayRoundBecomesShortWay) {
  PidSettings s(1, 0, 0);
  PidControllerRotation pid(s);
  Quaternion goal = Quaternion::AngleAxis(270, Vector3::right());
  ExpectNear(pid.Update(Quaternion::identity(), goal, 0.02f, 1), Vector3::right() * (-90 * Mathf::Deg2Rad));
  pid.Reset();
  EXPECT_EQ(pid.Update(goal, goal, 0.02f, 1), Vector3::zero());
}

TEST(PidControllerRotationTest, NaturalFrameIsHeldAtGoal) {
  // A body whose natural orientation is its pose rotated by localToNatural: with x = r·localToNatural the
  // natural frame sits at the goal and the error vanishes.
  PidSettings s(1, 0, 0);
  Quaternion l2n = Quaternion::AngleAxis(40, Vector3(1, 2, 3));
  PidControllerRotation pid(s, l2n);
  Quaternion goal = Quaternion::AngleAxis(25, Vector3(0, 1, 1));
  // acos near 1 in float leaves an error of a few 1e-4 rad.
  ExpectNear(pid.Update(goal * l2n, goal, 0.02f, 1), Vector3::zero(), 2e-3f);
}

TEST(PidControllerRotationTest, DerivativeAndResetLikeScalar) {
  PidSettings s(0, 0, 1);
  PidControllerRotation pid(s);
  Quaternion g1 = Quaternion::AngleAxis(10, Vector3::forward());
  Quaternion g2 = Quaternion::AngleAxis(20, Vector3::forward());
  EXPECT_EQ(pid.Update(Quaternion::identity(), g1, 0.1f, 1), Vector3::zero());
  ExpectNear(pid.Update(Quaternion::identity(), g2, 0.1f, 1), Vector3::forward() * (10 * Mathf::Deg2Rad / 0.1f));
  pid.Reset();
  EXPECT_EQ(pid.Update(Quaternion::identity(), g2, 0.1f, 1), Vector3::zero());
}

TEST(PidControllerRotationBaseTest, NormalizeRadianWrapsOnce) {
  struct Case {
    float x, expected;
  } cases[] = {{7, 7 - 2 * Mathf::PI}, {10, 10 - 2 * Mathf::PI}, {-4, -4 + 2 * Mathf::PI}, {1, 1}, {Mathf::PI, Mathf::PI}};
  for (auto c : cases) EXPECT_FLOAT_EQ(PidControllerRotationBase::NormalizeRadian(c.x), c.expected) << c.x;
}

TEST(PidControllerAxisTest, EachControllerTurnsItsAxisTowardsTheGoal) {
  PidSettings s(1, 0, 0);
  float a = 30 * Mathf::Deg2Rad;
  // Pitch: goal forward tilted down (towards -y) gives a positive torque about +x.
  PidControllerPitch pitch(s);
  ExpectNear(pitch.Update(Quaternion::identity(), Vector3(0, -std::sin(a), std::cos(a)), 0.02f), Vector3::right() * a);
  // Yaw: goal forward towards +x gives a torque about +y.
  PidControllerYaw yaw(s);
  ExpectNear(yaw.Update(Quaternion::identity(), Vector3(std::sin(a), 0, std::cos(a)), 0.02f), Vector3::up() * a);
  // Roll: goal up towards -x gives a torque about +z.
  PidControllerRoll roll(s);
  ExpectNear(roll.Update(Quaternion::identity(), Vector3(-std::sin(a), std::cos(a), 0), 0.02f), Vector3::forward() * a);
  // The quaternion forms take the goal's natural axis.
  pitch.Reset();
  Quaternion r = Quaternion::AngleAxis(30, Vector3::right());
  ExpectNear(pitch.Update(Quaternion::identity(), r, 0.02f), Vector3::right() * a);
}

TEST(PidControllerAxisTest, TorqueIsInWorldFrameOfNaturalAxis) {
  PidSettings s(1, 0, 0);
  Quaternion body = Quaternion::AngleAxis(90, Vector3::up());
  PidControllerPitch pitch(s);
  // The body's forward is world +x; tilt the goal down about the body's right (world -z).
  float a = 20 * Mathf::Deg2Rad;
  Vector3 goal = body * Vector3(0, -std::sin(a), std::cos(a));
  ExpectNear(pitch.Update(body, goal, 0.02f), (body * Vector3::right()) * a);
}

TEST(PidControllerAxisTest, ZeroGoalGivesZeroReference) {
  PidSettings s(1, 1, 1);
  PidControllerYaw yaw(s);
  EXPECT_EQ(yaw.Update(Quaternion::identity(), Vector3::zero(), 0.02f), Vector3::zero());
  EXPECT_EQ(yaw.ErrorSum(), 0);
}

TEST(PidDebugTest, DiagnosticLinesOnlyWhenSwitchedOn) {
  PidSettings s(1, 0, 0);
  PidControllerRotation rot(s);
  PidControllerRoll roll(s);
  LogCapture log;
  rot.Update(Quaternion::identity(), Quaternion::AngleAxis(10, Vector3::up()), 0.02f, 1);
  roll.Update(Quaternion::identity(), Vector3::up(), 0.02f);
  EXPECT_TRUE(log.Entries().empty());
  PidDebug::D = 1;
  rot.Update(Quaternion::identity(), Quaternion::AngleAxis(10, Vector3::up()), 0.02f, 1);
  roll.Update(Quaternion::identity(), Vector3::up(), 0.02f);
  PidDebug::D = 0;
  EXPECT_TRUE(log.Contains("Log: ", LogType::Info));
  EXPECT_TRUE(log.Contains("T:", LogType::Warning));
  EXPECT_TRUE(log.Contains("\n\tKP=", LogType::Warning));
  EXPECT_TRUE(log.Contains("Roll: CZ=", LogType::Info));
  EXPECT_TRUE(log.Contains(" GY=", LogType::Info));
}
