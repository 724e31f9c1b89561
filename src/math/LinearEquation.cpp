/*
 * Solves tridiagonal systems with a forward elimination and a back substitution, and prints them
 * as dense rows. The scalar and vector overloads share one template each, as only the right-hand
 * side's type differs. Elimination works on a copy of the matrix, so the caller's triples stay
 * intact.
 */
#include "math/LinearEquation.h"

#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "math/MathFormat.h"

namespace {
void CheckSizes(size_t aSize, size_t rows) {
  if (aSize < rows * 3) throw std::invalid_argument("SolveTridiagonal: the matrix needs three entries per row.");
}

template <class T>
void Solve(const std::vector<float>& aSrc, const std::vector<T>& bSrc, std::vector<T>& x) {
  size_t n = bSrc.size();
  // Checked before x is written, so a throw leaves x as it was.
  CheckSizes(aSrc.size(), n);
  std::vector<float> a = aSrc;
  x = bSrc;
  if (n == 0) return;
  // Clears each sub-diagonal using the row above; the cleared entry is not stored, since nothing
  // reads it again. Rows (2, 1) and (1, 2) give f = 0.5 and a new diagonal of 1.5.
  for (size_t j = 1; j < n; ++j) {
    float f = a[j * 3] / a[(j - 1) * 3 + 1];
    a[j * 3 + 1] -= f * a[(j - 1) * 3 + 2];
    x[j] -= x[j - 1] * f;
  }
  // Going upwards, x[j] is final once divided, so its share can be taken out of row j - 1.
  for (size_t j = n - 1; j >= 1; --j) {
    x[j] /= a[j * 3 + 1];
    x[j - 1] -= x[j] * a[(j - 1) * 3 + 2];
  }
  x[0] /= a[1];
}

std::string Text(float v) { return MathFormat::Fixed(v, 4); }
std::string Text(Vector3 v) { return MathFormat::Fixed(v, 4); }

template <class T>
void Dump(const std::vector<float>& a, const std::vector<T>& b) {
  size_t n = b.size();
  std::string text;
  for (size_t row = 0; row < n; ++row) {
    for (size_t col = 0; col < n; ++col) {
      float value = 0.0f;
      // Row 2 maps columns 1, 2 and 3 to entries 6, 7 and 8.
      size_t index = row * 3 + 1 + col - row;  // the band entry of this column, when it lies on the band
      if (col + 1 >= row && col <= row + 1 && index < a.size()) value = a[index];
      text += Text(value) + "\t";
    }
    text += Text(b[row]) + "\n";
  }
  Log::Info(text);
}
}  // namespace

void LinearEquation::SolveTridiagonal(const std::vector<float>& aSrc, const std::vector<float>& bSrc,
                                      std::vector<float>& x) {
  Solve(aSrc, bSrc, x);
}

void LinearEquation::SolveTridiagonal(const std::vector<float>& aSrc, const std::vector<Vector3>& bSrc,
                                      std::vector<Vector3>& x) {
  Solve(aSrc, bSrc, x);
}

void LinearEquation::DumpTridiagonal(const std::vector<float>& a, const std::vector<float>& b) { Dump(a, b); }

void LinearEquation::DumpTridiagonal(const std::vector<float>& a, const std::vector<Vector3>& b) { Dump(a, b); }
