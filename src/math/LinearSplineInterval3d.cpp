#include "math/LinearSplineInterval3d.h"

#include "math/MathFormat.h"
#include "math/SplineUtility.h"

LinearSplineInterval3d::LinearSplineInterval3d(Vector3 a1, Vector3 a0, float t0, float t1)
    : a1(a1), a0(a0), t0(t0), t1(t1) {
  Vector3 halfSpan = a1 * ((t1 - t0) / 2);
  center = a0 + halfSpan;
  // The box must contain the whole segment (not just its midpoint) to be a valid lower bound for FindNearest.
  extent = Vector3(std::fabs(halfSpan.x), std::fabs(halfSpan.y), std::fabs(halfSpan.z));
}

float LinearSplineInterval3d::MinimumSqDistance(Vector3 p) const {
  return SplineUtility::MinimumSqDistance3d(center, extent, p);
}

std::string LinearSplineInterval3d::ToString() const {
  return MathFormat::Fixed(t0, 1) + "-" + MathFormat::Fixed(t1, 1) + " " + MathFormat::Fixed(a1, 4) + "t + " +
         MathFormat::Fixed(a0, 4);
}
