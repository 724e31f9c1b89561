#pragma once
// Tridiagonal linear systems (the natural spline's second derivatives), with scalar or 3D right-hand sides.
#include <vector>

#include "engine/Vector3.h"

struct LinearEquation {
  // Solves A·x = b for a tridiagonal A given row by row as (sub-diagonal, diagonal, super-diagonal) triples in
  // aSrc (the first row's sub-diagonal and the last row's super-diagonal are ignored); elimination without
  // pivoting, so A should be diagonally dominant. x gets one value per row of b. Throws std::invalid_argument
  // when aSrc holds fewer than three entries per row.
  static void SolveTridiagonal(const std::vector<float>& aSrc, const std::vector<float>& bSrc, std::vector<float>& x);
  static void SolveTridiagonal(const std::vector<float>& aSrc, const std::vector<Vector3>& bSrc,
                               std::vector<Vector3>& x);
  // Logs the system as tab-separated dense rows, each followed by its right-hand side.
  static void DumpTridiagonal(const std::vector<float>& a, const std::vector<float>& b);
  static void DumpTridiagonal(const std::vector<float>& a, const std::vector<Vector3>& b);
};
