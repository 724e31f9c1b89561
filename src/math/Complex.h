#pragma once
// Complex numbers for the cubic solvers: `Complex` in single precision, `ComplexD` in double precision.
// Mutable value records; the in-place operations change this value, the Create functions return a new one.
#include <cmath>
#include <string>

#include "math/MathFormat.h"

template <class T>
struct ComplexOf {
  T r = 0;  // real part
  T i = 0;  // imaginary part

  constexpr ComplexOf() = default;
  constexpr explicit ComplexOf(T real) : r(real) {}
  constexpr ComplexOf(T real, T imaginary) : r(real), i(imaginary) {}

  static constexpr ComplexOf CreateConjucate(ComplexOf a) { return {a.r, -a.i}; }
  static constexpr ComplexOf CreateAdd(ComplexOf a, ComplexOf b) { return {a.r + b.r, a.i + b.i}; }
  static constexpr ComplexOf CreateMul(ComplexOf a, ComplexOf b) {
    return {a.r * b.r - a.i * b.i, a.r * b.i + a.i * b.r};
  }

  void Add(ComplexOf a) { r += a.r, i += a.i; }
  void Sub(ComplexOf a) { r -= a.r, i -= a.i; }
  void Mul(ComplexOf a) { *this = CreateMul(*this, a); }
  void Conjugate() { i = -i; }
  // this += a·b
  void Madd(ComplexOf a, ComplexOf b) { Add(CreateMul(a, b)); }

  // The two square roots: the one with half this value's argument, then its opposite. The opposite is taken by
  // negation, not by turning the angle by a rounded π: that would leave an imaginary part of about 1e-7 on the
  // root of a negative real number, and the cubic solvers would then miss real roots.
  void Sqrt(ComplexOf& x0, ComplexOf& x1) const {
    T theta = std::atan2(i, r);
    T m = std::sqrt(std::sqrt(r * r + i * i));
    x0 = {m * std::cos(theta / 2), m * std::sin(theta / 2)};
    x1 = {-x0.r, -x0.i};
  }
  // The three cube roots, the first with a third of this value's argument, then a third of a turn apart.
  void CubicRoot(ComplexOf& x0, ComplexOf& x1, ComplexOf& x2) const {
    T m = std::pow(std::sqrt(r * r + i * i), static_cast<T>(0.3333333333333333));
    T phi0 = std::atan2(i, r) / 3;
    T phi1 = phi0 + ThirdTurn;
    T phi2 = phi1 + ThirdTurn;
    x0 = {m * std::cos(phi0), m * std::sin(phi0)};
    x1 = {m * std::cos(phi1), m * std::sin(phi1)};
    x2 = {m * std::cos(phi2), m * std::sin(phi2)};
  }
  // The first cube root only.
  void CubicRoot(ComplexOf& x) const {
    ComplexOf x1, x2;
    CubicRoot(x, x1, x2);
  }

  // "(r, i)" with three decimals.
  std::string ToString() const {
    std::string text = "(";
    text.append(MathFormat::Fixed(r, 3)).append(", ").append(MathFormat::Fixed(i, 3)).append(")");
    return text;
  }

 private:
  static constexpr T ThirdTurn = static_cast<T>(2.0943951023931953);
};

using Complex = ComplexOf<float>;
using ComplexD = ComplexOf<double>;
