// The discrete PID update: lagging integral, trapezoid rule, first-update and zero-step derivative,
// restore, reset and shared settings.
#include <gtest/gtest.h>

#include "framework/PidController1.h"
#include "framework/PidController3.h"

using namespace Velbo;

TEST(PidController1Test, FirstUpdateIsProportionalOnly) {
  PidSettings s(2, 3, 5);
  PidController1 pid(s);
  // The error is target minus current, 4 - 1 = 3. The integral term uses the sum from before this
  // update, here 0, so the output is just 2 * 3 = 6. The sum then becomes (0 + 3) * 0.1 / 2 =
  // 0.15.
  EXPECT_FLOAT_EQ(pid.Update(1, 4, 0.1f), 2 * 3.0f);
  EXPECT_FLOAT_EQ(pid.ErrorSum(), 3 * 0.1f / 2);
  EXPECT_FLOAT_EQ(pid.PrevError(), 3);
}

TEST(PidController1Test, SecondUpdateWithSameErrorAddsLaggingIntegral) {
  PidSettings s(2, 3, 5);
  PidController1 pid(s);
  pid.Update(0, 3, 0.1f);
  // ki times the integral before this update (e·dt/2); no derivative since the error is unchanged.
  EXPECT_FLOAT_EQ(pid.Update(0, 3, 0.1f), 2 * 3.0f + 3 * (3 * 0.1f / 2));
  EXPECT_FLOAT_EQ(pid.ErrorSum(), 3 * 0.1f / 2 + 3 * 0.1f);
}

TEST(PidController1Test, DerivativeNeedsStartedAndPositiveStep) {
  PidSettings s(0, 0, 1);
  PidController1 pid(s);
  EXPECT_FLOAT_EQ(pid.Update(0, 1, 0.5f), 0);
  EXPECT_FLOAT_EQ(pid.Update(0, 2, 0.5f), (2 - 1) / 0.5f);
  float sum = pid.ErrorSum();
  // With a zero step the trapezoid has no width, so the sum stays as it was, and the derivative is
  // skipped instead of dividing by 0.
  EXPECT_FLOAT_EQ(pid.Update(0, 5, 0), 0);
  EXPECT_FLOAT_EQ(pid.ErrorSum(), sum);
}

TEST(PidController1Test, ZeroStepAfterStartGivesProportionalPlusIntegral) {
  PidSettings s(2, 3, 100);
  PidController1 pid(s);
  pid.Update(0, 1, 0.2f);
  float sum = pid.ErrorSum();
  // The sum is (0 + 1) * 0.2 / 2 = 0.1, which gives 8 + 0.3 = 8.3. The large kd makes a stray
  // derivative term obvious.
  EXPECT_FLOAT_EQ(pid.Update(0, 4, 0), 2 * 4.0f + 3 * sum);
}

TEST(PidController1Test, RestoreFeedsDerivativeOnlyWhenStarted) {
  PidSettings s(0, 0, 1);
  PidController1 fresh(s);
  fresh.Restore({1, 0});
  // Restoring a previous error does not count as a first update, so the difference 3 - 1 gives no
  // derivative yet.
  EXPECT_FLOAT_EQ(fresh.Update(0, 3, 1), 0);

  PidController1 running(s);
  running.Update(0, 10, 1);
  running.Restore({1, 0});
  EXPECT_FLOAT_EQ(running.Update(0, 3, 1), 2);
  // The restored previous error enters the trapezoid as well.
  EXPECT_FLOAT_EQ(running.ErrorSum(), (3 + 1) * 0.5f);
}

TEST(PidController1Test, ResetForgetsMemoryAndDerivative) {
  PidSettings s(1, 1, 1);
  PidController1 pid(s);
  pid.Update(0, 1, 0.1f);
  pid.Update(0, 5, 0.1f);
  pid.Reset();
  EXPECT_EQ(pid.ErrorSum(), 0);
  EXPECT_EQ(pid.PrevError(), 0);
  // Leftovers would show here: the old sum of 0.05 + 0.3 = 0.35 would be added, or a derivative of
  // (2 - 0) / 0.1 = 20.
  EXPECT_FLOAT_EQ(pid.Update(0, 2, 0.1f), 2);
}

TEST(PidController1Test, SharedSettingsChangeEveryController) {
  PidSettings s(1, 0, 0);
  PidController1 a(s), b(s);
  EXPECT_FLOAT_EQ(a.Update(0, 1, 0.1f), 1);
  EXPECT_FLOAT_EQ(b.Update(0, 1, 0.1f), 1);
  // Both controllers refer to the caller's settings instead of copying them, so the settings
  // object must outlive them.
  s.kp = 4;
  EXPECT_FLOAT_EQ(a.Update(0, 1, 0.1f), 4);
  EXPECT_FLOAT_EQ(b.Update(0, 1, 0.1f), 4);
  PidSettings other(7, 0, 0);
  a.SetSettings(other);
  EXPECT_FLOAT_EQ(a.Update(0, 1, 0.1f), 7);
  // Three updates with error 1 give 0.05 + 0.1 + 0.1.
  EXPECT_FLOAT_EQ(a.ErrorSum(), 0.25f);  // the state survives the swap
}

TEST(PidController1Test, NoClampingOrAntiWindup) {
  PidSettings s(0, 1, 0);
  PidController1 pid(s);
  for (int i = 0; i < 1000; ++i) pid.Update(0, 1000, 1);
  // The first trapezoid rises from 0 and adds 500; the other 999 add 1000 each.
  EXPECT_NEAR(pid.ErrorSum(), 1000.0f * 1000 - 500, 1);
}

TEST(PidController3Test, WorksPerComponent) {
  PidSettings s(2, 3, 5);
  PidController3 pid(s);
  Vector3 out = pid.Update({1, 2, 3}, {2, 0, 3}, 0.1f);
  EXPECT_EQ(out, Vector3(2, -4, 0));
  out = pid.Update({0, 0, 0}, {2, 0, 1}, 0.1f);
  // e = (2, 0, 1), prevE = (1, -2, 0), eSum before = (0.05, -0.1, 0).
  EXPECT_NEAR(out.x, 2 * 2 + 3 * 0.05f + 5 * (2 - 1) / 0.1f, 1e-4);
  EXPECT_NEAR(out.y, 0 + 3 * -0.1f + 5 * 2 / 0.1f, 1e-4);
  EXPECT_NEAR(out.z, 2 * 1 + 0 + 5 * 1 / 0.1f, 1e-4);
  pid.Reset();
  EXPECT_EQ(pid.ErrorSum(), Vector3::zero());
  EXPECT_EQ(pid.Update({0, 0, 0}, {1, 1, 1}, 0.1f), Vector3(2, 2, 2));
}
