#include "math/MathUtility.h"

#include <cmath>

float MathUtility::CalcInteriorAngle(float ao, float bo, float ab) {
  float c = (ao * ao + bo * bo - ab * ab) / ((ao + ao) * bo);
  return std::acos(Mathf::Clamp(c, -1.0f, 1.0f));
}

float MathUtility::CalcProjectedAngle(Vector3 vector, Vector3 xAxis, Vector3 yAxis) {
  return NormalizeRadian(std::atan2(Vector3::Dot(vector, yAxis), Vector3::Dot(vector, xAxis)));
}

float MathUtility::NormalizeRadian(float x) {
  float r = std::fabs(x);
  float turns = std::trunc(r / TwoPi);
  // Beyond 2^31 turns there is no 32-bit integer part, and the product would swamp the remainder; the exact
  // remainder keeps such angles wrapped.
  r = turns < 2147483648.0f ? r - TwoPi * turns : std::fmod(r, TwoPi);
  if (r >= Pi) r = r - TwoPi;
  return x < 0.0f ? -r : r;
}

float MathUtility::CalcCapsuleLengthInCircle(float circleRadius, float shortAxisRadius, float offset) {
  float inner = circleRadius - shortAxisRadius;
  return 2.0f * (std::sqrt(inner * inner - offset * offset) + shortAxisRadius);
}

bool MathUtility::IsInFrontOfEdge(Vector3 point, Vector3 edgeBegin, Vector3 edgeEnd, Vector3 faceNormal) {
  return Vector3::Dot(point - edgeBegin, Vector3::Cross(faceNormal, edgeEnd - edgeBegin)) >= 0.0f;
}

double MathUtility::ApproxExp2(double x) { return (x * 0.5 + 1.0) * x + 1.0; }

double MathUtility::ApproxExp3(double x) { return ((x * 0.16666666666666666 + 0.5) * x + 1.0) * x + 1.0; }

double MathUtility::RoundForMoney(double x) {
  // log10 of 0, of a negative amount or of a non-finite one has no integer part; those are answered directly.
  if (x == 0.0 || !std::isfinite(x)) return x;
  if (x < 0.0) return -RoundForMoney(-x);
  double l = std::log10(x);
  int e = static_cast<int>(l);
  double m = std::pow(10.0, l - e);
  int k = static_cast<int>(m * 10.0 + 0.5);
  return std::pow(10.0, e) * (k * 0.1);
}
