/*
 * Supplies the scalar piece's distance bound, taken from the value range its constructor stored,
 * and its text for dumps.
 */
#include "math/LinearSplineInterval1d.h"

#include "math/MathFormat.h"
#include "math/SplineUtility.h"

float LinearSplineInterval1d::MinimumSqDistance(float p) const {
  return SplineUtility::MinimumSqDistance1d(center, extent, p);
}

std::string LinearSplineInterval1d::ToString() const {
  return MathFormat::Fixed(t0, 1) + "-" + MathFormat::Fixed(t1, 1) + " " + MathFormat::Fixed(a1, 4) + "t + " +
         MathFormat::Fixed(a0, 4);
}
