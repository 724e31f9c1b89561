/*
 * Checks complex arithmetic, text output and roots. The Create functions return a new value, while
 * Add, Sub, Mul, Madd and Conjugate change the object they are called on, so the expected values
 * of z build on each other. Roots are checked by multiplying them back as well as against known
 * values.
 */
#include "math/Complex.h"

#include <gtest/gtest.h>

namespace {
void ExpectNear(ComplexD actual, ComplexD expected, double tolerance = 1e-12) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.i, expected.i, tolerance);
}
ComplexD Cube(ComplexD z) { return ComplexD::CreateMul(ComplexD::CreateMul(z, z), z); }
}  // namespace

TEST(Complex, ArithmeticInPlaceAndCreated) {
  ComplexD a(1, 2), b(3, 4);
  // The real part is 1*3 - 2*4 = -5 and the imaginary part 1*4 + 2*3 = 10.
  ExpectNear(ComplexD::CreateMul(a, b), ComplexD(-5, 10));
  ExpectNear(ComplexD::CreateAdd(a, b), ComplexD(4, 6));
  ExpectNear(ComplexD::CreateConjucate(a), ComplexD(1, -2));
  ComplexD z = a;
  z.Add(b);
  // One argument sets the real part only: (4, 6) becomes (3, 6).
  z.Sub(ComplexD(1));
  ExpectNear(z, ComplexD(3, 6));
  z.Mul(ComplexD(0, 1));
  ExpectNear(z, ComplexD(-6, 3));
  z.Conjugate();
  ExpectNear(z, ComplexD(-6, -3));
  // Adds the product to z: (-6, -3) + (-5, 10) = (-11, 7).
  z.Madd(a, b);
  ExpectNear(z, ComplexD(-11, 7));
  EXPECT_EQ(ComplexD(1.23456, -2).ToString(), "(1.235, -2.000)");
  EXPECT_EQ(Complex(0.5f, 0).ToString(), "(0.500, 0.000)");
}

TEST(Complex, SquareRootsAreOpposite) {
  for (ComplexD value : {ComplexD(-4, 0), ComplexD(4, 0), ComplexD(3, -4), ComplexD(0, 2)}) {
    ComplexD x0, x1;
    value.Sqrt(x0, x1);
    ExpectNear(ComplexD::CreateMul(x0, x0), value);
    ExpectNear(ComplexD::CreateMul(x1, x1), value);
    ExpectNear(x1, ComplexD(-x0.r, -x0.i));
  }
  ComplexD x0, x1;
  ComplexD(-4, 0).Sqrt(x0, x1);
  ExpectNear(x0, ComplexD(0, 2));
  // The opposite root of a negative real number is purely imaginary, with no rounding residue.
  EXPECT_EQ(x1.r, -x0.r);
}

TEST(Complex, CubeRootsAreAThirdOfATurnApart) {
  ComplexD x0, x1, x2;
  ComplexD(8, 0).CubicRoot(x0, x1, x2);
  ExpectNear(x0, ComplexD(2, 0));
  // Turning 2 by 120 degrees gives 2 * cos = -1 and 2 * sin = 1.732.
  ExpectNear(x1, ComplexD(-1, 1.7320508075688772));
  ExpectNear(x2, ComplexD(-1, -1.7320508075688772));
  ComplexD value(-3, 5);
  value.CubicRoot(x0, x1, x2);
  for (ComplexD root : {x0, x1, x2}) ExpectNear(Cube(root), value, 1e-9);
  ComplexD single;
  // The overload with one output gives the first of the three roots.
  value.CubicRoot(single);
  ExpectNear(single, x0);
  ComplexD(0, 0).CubicRoot(x0, x1, x2);
  ExpectNear(x2, ComplexD(0, 0));
  // Single precision agrees to float accuracy.
  Complex f0, f1, f2;
  Complex(8, 0).CubicRoot(f0, f1, f2);
  EXPECT_NEAR(f1.r, -1.0f, 1e-6f);
  EXPECT_NEAR(f1.i, 1.7320508f, 1e-6f);
}
