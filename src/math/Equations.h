#pragma once
// Real roots of polynomial equations of degree 1 to 3. Roots come back through the out-parameters in the order
// found; an out-parameter that receives no root is set to NoRoot; the result is the number of roots written.

struct Equations {
  // The lowest finite float, standing for "no root".
  static constexpr float NoRoot = -3.4028235e38f;

  // a·x + b = 0: 1 root, or 0 when a is 0.
  static int SolveLinear(float& x, float a, float b);
  // a·x² + b·x + c = 0: 2 whenever the discriminant is not negative (a double root is returned twice, the root of
  // larger magnitude first), 1 when a is 0 and b is not, else 0.
  static int SolveQuadratic(float& x0, float& x1, float a, float b, float c);
  // a·x³ + b·x² + c·x + d = 0 in single precision (Cardano's method with complex cube roots); a candidate root
  // counts as real when its imaginary part is below epsilon; |a| < epsilon falls back to the quadratic.
  static int SolveCubic(float& x0, float& x1, float& x2, float a, float b, float c, float d, float epsilon);
  // The same with double precision inside; only a = 0 exactly falls back to the quadratic.
  static int SolveCubicD(float& x0, float& x1, float& x2, float a, float b, float c, float d, float epsilon);
};
