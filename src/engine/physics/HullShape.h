#pragma once
// Bullet's convex hull shape with a faster support query: the points are also kept in blocks of
// four (their x, then y, then z), so that the farthest point in a direction is found with vector
// instructions, eight points a step. The dot products are the same float operations in the same
// order as Bullet's own loop, and ties go to the first point as there, so every result is
// Bullet's, bit for bit. The support query is about a third of the work of the convex tests of
// hulls against the course. Without SSE2 (the browser and ARM builds) it is Bullet's own loop.
//
// The shape has its own type (Bullet's custom convex type), which Bullet treats as any convex
// shape but answers through the virtual query; pairs that name hull types (the hull-course
// algorithm) must name this type too.
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <vector>

class HullShape : public btConvexHullShape {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();

  static constexpr int kShapeType = CUSTOM_CONVEX_SHAPE_TYPE;

  HullShape();
  // Copies the points into the blocks; call after the last addPoint.
  void Prepare();
  // Room for pointCount points, so that a hull filled again up to that size allocates nothing.
  void Reserve(int pointCount) {
    m_unscaledPoints.reserve(pointCount);
    blocks.reserve((size_t)(pointCount + 7) / 8 * 8 * 3);
  }

  // Bullet's own support with margin calls this one.
  btVector3 localGetSupportingVertexWithoutMargin(const btVector3& direction) const override;

  // Meets a triangle mesh through its coarse surface, when the mesh has one (the hull-course
  // algorithm reads this).
  bool meetsCoarseSurface = false;

 private:
  // Per block of four points 12 floats: four x, four y, four z. Padded to a whole number of
  // eight points with copies of the first point, which never win over it, since a later point
  // wins only when strictly farther.
  std::vector<float> blocks;
};
