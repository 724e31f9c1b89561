/*
 * Checks the solver for tridiagonal systems and its text dump. The matrix is a flat array with
 * three entries per row, those before, on and after the diagonal, so n unknowns need 3n entries.
 * The same matrix serves float and Vector3 right-hand sides, where the components of the vectors
 * are solved as separate columns.
 */
#include "math/LinearEquation.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Log.h"
#include "math/VectorExpect.h"

namespace {
// [[2 1 0] [1 3 1] [0 1 2]], with junk in the two entries that lie outside the matrix.
const std::vector<float> kMatrix = {99, 2, 1, 1, 3, 1, 1, 2, -99};
}  // namespace

TEST(LinearEquation, SolvesTridiagonalSystemsIgnoringTheCornerEntries) {
  std::vector<float> x;
  LinearEquation::SolveTridiagonal(kMatrix, {4, 10, 8}, x);
  ASSERT_EQ(x.size(), 3u);
  EXPECT_FLOAT_EQ(x[0], 1);
  EXPECT_FLOAT_EQ(x[1], 2);
  EXPECT_FLOAT_EQ(x[2], 3);

  std::vector<Vector3> v;
  LinearEquation::SolveTridiagonal(kMatrix, {Vector3(4, 2, 0), Vector3(10, 1, 0), Vector3(8, 0, 0)}, v);
  ASSERT_EQ(v.size(), 3u);
  // Second column: x = (1, 0, 0).
  ExpectNear(v[0], Vector3(1, 1, 0));
  ExpectNear(v[1], Vector3(2, 0, 0));
  ExpectNear(v[2], Vector3(3, 0, 0));
}

TEST(LinearEquation, SmallAndMalformedSystems) {
  // The old content is longer than the answer, so the solver has to resize its output.
  std::vector<float> x = {7, 7, 7};
  LinearEquation::SolveTridiagonal({0, 4, 0}, {2}, x);
  ASSERT_EQ(x.size(), 1u);
  EXPECT_EQ(x[0], 0.5f);
  LinearEquation::SolveTridiagonal({}, {}, x);
  EXPECT_TRUE(x.empty());
  // One matrix row against two right-hand values: the sizes disagree.
  EXPECT_THROW(LinearEquation::SolveTridiagonal({0, 1, 0}, {1, 2}, x), std::invalid_argument);
}

TEST(LinearEquation, DumpLogsDenseRowsWithTheRightHandSide) {
  LogCapture log;
  LinearEquation::DumpTridiagonal(kMatrix, {4, 10, 8});
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].message,
            "2.0000\t1.0000\t0.0000\t4.0000\n"
            "1.0000\t3.0000\t1.0000\t10.0000\n"
            "0.0000\t1.0000\t2.0000\t8.0000\n");
}
