/*
 * Checks root finders for polynomials of degree one to three, which return the number of roots and
 * write the roots to reference parameters. Outputs without a root get the marker NoRoot, the
 * lowest finite float, so a caller has to go by the count or the marker. The cubic tests share
 * ExpectRoots, which sorts the found roots and so leaves their order open, while the quadratic
 * tests pin the order.
 */
#include "math/Equations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(Equations, SolveLinear) {
  float x = 0;
  EXPECT_EQ(Equations::SolveLinear(x, 2, 4), 1);
  EXPECT_EQ(x, -2.0f);
  // 0·x + 4 = 0 has no solution. x must be overwritten, or the −2 from the call before would pass
  // for a root.
  EXPECT_EQ(Equations::SolveLinear(x, 0, 4), 0);
  EXPECT_EQ(x, Equations::NoRoot);
}

TEST(Equations, SolveQuadraticRootsInOrderFound) {
  struct Case {
    float a, b, c;
    int count;
    float x0, x1;
  };
  const float none = Equations::NoRoot;
  // A double root counts as 2. With a = 0 the linear equation takes over: 2x − 4 = 0 gives one
  // root, 5 = 0 none.
  for (Case c : {Case{1, -3, 2, 2, 2, 1}, Case{1, 2, 1, 2, -1, -1}, Case{1, 0, 1, 0, none, none},
                 Case{0, 2, -4, 1, 2, none}, Case{0, 0, 5, 0, none, none}, Case{1, 0, -4, 2, -2, 2},
                 Case{2, -4, 0, 2, 2, 0},
                 // a·x² = 0: the double root 0 (the product formula alone would give 0/0).
                 Case{2, 0, 0, 2, 0, 0}}) {
    // 123 is not an expected value, so an output left unwritten shows up.
    float x0 = 123, x1 = 123;
    EXPECT_EQ(Equations::SolveQuadratic(x0, x1, c.a, c.b, c.c), c.count) << c.a << " " << c.b << " " << c.c;
    EXPECT_FLOAT_EQ(x0, c.x0);
    EXPECT_FLOAT_EQ(x1, c.x1);
  }
  EXPECT_EQ(Equations::NoRoot, -3.4028235e38f);
}

TEST(Equations, SolveQuadraticAvoidsCancellation) {
  // Roots 1e4 and 1e-4: the small one from the product of the roots keeps its digits.
  float x0, x1;
  // In single precision b² − 4 rounds to b², so the textbook −b − √ would give 0 for the small
  // root.
  ASSERT_EQ(Equations::SolveQuadratic(x0, x1, 1, -10000.0001f, 1), 2);
  EXPECT_FLOAT_EQ(x0, 10000.0f);
  EXPECT_FLOAT_EQ(x1, 1e-4f);
}

namespace {
std::vector<float> Roots(int count, float x0, float x1, float x2) {
  std::vector<float> roots{x0, x1, x2};
  // Outputs past the count hold NoRoot, which would sort to the front, so they are cut off before
  // sorting.
  roots.resize(count);
  std::sort(roots.begin(), roots.end());
  return roots;
}

void ExpectRoots(bool doublePrecision, float a, float b, float c, float d, float epsilon,
                 std::vector<float> expected, float tolerance) {
  float x0, x1, x2;
  int count = doublePrecision ? Equations::SolveCubicD(x0, x1, x2, a, b, c, d, epsilon)
                              : Equations::SolveCubic(x0, x1, x2, a, b, c, d, epsilon);
  // A wrong count leaves this helper at once, because the loop below indexes expected by the
  // number of roots found.
  ASSERT_EQ(count, static_cast<int>(expected.size())) << a << " " << b << " " << c << " " << d;
  std::vector<float> roots = Roots(count, x0, x1, x2);
  for (size_t i = 0; i < roots.size(); ++i) EXPECT_NEAR(roots[i], expected[i], tolerance);
  float* outputs[3] = {&x0, &x1, &x2};
  for (int i = count; i < 3; ++i) EXPECT_EQ(*outputs[i], Equations::NoRoot);
}
}  // namespace

TEST(Equations, SolveCubicFindsThreeRealRoots) {
  ExpectRoots(true, 1, -6, 11, -6, 1e-6f, {1, 2, 3}, 1e-5f);
  ExpectRoots(true, 2, -7, -5, 4, 1e-6f, {-1, 0.5f, 4}, 1e-5f);  // 2(x+1)(x−0.5)(x−4)
  ExpectRoots(true, 1, -3, 3, -1, 1e-6f, {1, 1, 1}, 1e-5f);      // triple root
  ExpectRoots(false, 1, -6, 11, -6, 1e-3f, {1, 2, 3}, 1e-3f);
}

TEST(Equations, SolveCubicFindsTheOnlyRealRoot) {
  ExpectRoots(true, 1, 0, 0, -1, 1e-6f, {1}, 1e-6f);       // x³ = 1
  ExpectRoots(true, 1, -2, 1, -2, 1e-6f, {2}, 1e-5f);      // (x−2)(x²+1)
  ExpectRoots(true, 1, 3, 4, 12, 1e-6f, {-3}, 1e-5f);      // (x+3)(x²+4): −q + √ is negative
  ExpectRoots(true, 1, 0, 0, 8, 1e-6f, {-2}, 1e-5f);       // x³ = −8
  ExpectRoots(false, 1, 3, 4, 12, 1e-4f, {-3}, 1e-4f);
}

TEST(Equations, SolveCubicFallsBackToTheQuadratic) {
  ExpectRoots(true, 0, 1, -3, 2, 1e-6f, {1, 2}, 1e-6f);
  // Single precision treats a leading coefficient below epsilon as 0; double precision only 0 itself.
  ExpectRoots(false, 1e-9f, 1, -3, 2, 1e-6f, {1, 2}, 1e-6f);
  // Both leading coefficients are 0, so the fallback goes on down to 2x − 4 = 0.
  ExpectRoots(true, 0, 0, 2, -4, 1e-6f, {2}, 1e-6f);
}
