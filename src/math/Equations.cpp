#include "math/Equations.h"

#include <cmath>

#include "math/Complex.h"

namespace {
// Cardano's method on the depressed cubic, shared by both precisions; the caller has handled a = 0.
template <class T>
int SolveCubicCardano(float& x0, float& x1, float& x2, T a, T b, T c, T d, T epsilon) {
  using C = ComplexOf<T>;
  T k = 1 / a;
  T A = k * b;
  T p = (k * c - A * A / 3) / 3;
  T q = (k * d - A * (k * c) / 3 + A * A * A * 2 / 27) * static_cast<T>(0.5);

  C s0, s1;
  C(p * p * p + q * q).Sqrt(s0, s1);
  C u[3], v[3];
  C::CreateAdd(C(-q), s0).CubicRoot(u[0], u[1], u[2]);
  C::CreateAdd(C(-q), s1).CubicRoot(v[0], v[1], v[2]);

  // Pair a U with a V whose imaginary parts cancel best, trying the pairs in a fixed order and keeping a later
  // one only when it is strictly better.
  static constexpr int pairs[6][2] = {{0, 1}, {0, 0}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
  int best = 0;
  T bestError = std::fabs(u[pairs[0][0]].i + v[pairs[0][1]].i);
  for (int n = 1; n < 6; ++n) {
    T error = std::fabs(u[pairs[n][0]].i + v[pairs[n][1]].i);
    if (error < bestError) best = n, bestError = error;
  }
  C uu = u[pairs[best][0]], vv = v[pairs[best][1]];

  const C omega(static_cast<T>(-0.5), static_cast<T>(0.8660254037844385));
  const C omega2 = C::CreateConjucate(omega);
  T y = -A / 3;
  C r2 = C::CreateAdd(C::CreateMul(uu, omega2), C::CreateMul(vv, omega));
  C r3 = C::CreateAdd(C::CreateMul(uu, omega), C::CreateMul(vv, omega2));

  float* outputs[3] = {&x0, &x1, &x2};
  for (float* o : outputs) *o = Equations::NoRoot;
  int count = 0;
  if (bestError < epsilon) *outputs[count++] = static_cast<float>(y + uu.r + vv.r);
  if (std::fabs(r2.i) < epsilon) *outputs[count++] = static_cast<float>(y + r2.r);
  if (std::fabs(r3.i) < epsilon) *outputs[count++] = static_cast<float>(y + r3.r);
  return count;
}
}  // namespace

int Equations::SolveLinear(float& x, float a, float b) {
  if (a != 0.0f) {
    x = -b / a;
    return 1;
  }
  x = NoRoot;
  return 0;
}

int Equations::SolveQuadratic(float& x0, float& x1, float a, float b, float c) {
  if (a == 0.0f) {
    x1 = NoRoot;
    return SolveLinear(x0, b, c);
  }
  float discriminant = b * b + a * -4.0f * c;
  if (discriminant < 0.0f) {
    x0 = NoRoot;
    x1 = NoRoot;
    return 0;
  }
  float root = std::sqrt(discriminant);
  float q = ((b < 0.0f ? root : -root) - b) / (a + a);
  x0 = q;
  // The second root comes from the product of the roots, c/a. The first root is 0 only when b = c = 0; the
  // quotient would be 0/0 there, and the double root 0 is the answer.
  x1 = q != 0.0f ? c / (q * a) : q;
  return 2;
}

int Equations::SolveCubic(float& x0, float& x1, float& x2, float a, float b, float c, float d, float epsilon) {
  if (std::fabs(a) < epsilon) {
    x2 = NoRoot;
    return SolveQuadratic(x0, x1, b, c, d);
  }
  return SolveCubicCardano<float>(x0, x1, x2, a, b, c, d, epsilon);
}

int Equations::SolveCubicD(float& x0, float& x1, float& x2, float a, float b, float c, float d, float epsilon) {
  if (a == 0.0f) {
    x2 = NoRoot;
    return SolveQuadratic(x0, x1, b, c, d);
  }
  return SolveCubicCardano<double>(x0, x1, x2, a, b, c, d, epsilon);
}
