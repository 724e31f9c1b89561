#pragma once
// Shared geometric helpers (triangle and projected angles, angle wrapping, the capsule fit, the edge-side test of
// the plane cut) and the money helpers of the economy. Angles are radians; the money helpers work in double.
#include "engine/Vector3.h"

struct MathUtility {
  // The float values of π and 2π that every angle helper uses.
  static constexpr float Pi = 3.1415927f;
  static constexpr float TwoPi = 6.2831855f;

  // The angle at corner O of a triangle with sides |AO| = ao, |BO| = bo, |AB| = ab (law of cosines), in [0, π].
  // Side lengths that break the triangle inequality give 0 or π: a leg that cannot reach is straight or folded.
  static float CalcInteriorAngle(float ao, float bo, float ab);
  // Angle of the vector's projection on the plane of the two axes, from xAxis towards yAxis, in [-π, π].
  // The axes are used as given (not normalised).
  static float CalcProjectedAngle(Vector3 vector, Vector3 xAxis, Vector3 yAxis);
  // Wraps an angle by whole turns: positive inputs land in [-π, π), negative ones in (-π, π].
  static float NormalizeRadian(float x);
  // Full length of a capsule of radius shortAxisRadius whose axis runs at distance offset from the centre of a
  // circle of radius circleRadius and whose ends touch the circle; not-a-number when no such capsule exists.
  static float CalcCapsuleLengthInCircle(float circleRadius, float shortAxisRadius, float offset);
  // True when point lies on the inner side of the edge (or on its line), for a face whose edges run
  // counter-clockwise seen from the side its normal points to.
  static bool IsInFrontOfEdge(Vector3 point, Vector3 edgeBegin, Vector3 edgeEnd, Vector3 faceNormal);

  // Second-order Taylor polynomial of e^x: the growth of a level's reward.
  static double ApproxExp2(double x);
  // Third-order Taylor polynomial of e^x: the growth of a rewarded advertisement's value.
  static double ApproxExp3(double x);
  // Rounds an amount to two significant digits (1234 gives 1200, 5.55 gives 5.6); 0 stays 0, a negative amount
  // is rounded like its magnitude, and a non-finite one is returned as it is.
  static double RoundForMoney(double x);
};
