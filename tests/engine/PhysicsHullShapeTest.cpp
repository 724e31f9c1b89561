// The vector support query of hull shapes gives Bullet's own answer, bit for bit, whatever the
// point count (the padding of the last blocks), with ties (flat faces facing the direction) going
// to the first point as in Bullet's loop, and through Bullet's non-virtual query that the convex
// tests use.
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <gtest/gtest.h>

#include <random>

#include "engine/physics/HullShape.h"

namespace {
void Fill(btConvexHullShape& shape, const std::vector<btVector3>& points) {
  for (const btVector3& p : points) shape.addPoint(p, false);
  shape.recalcLocalAabb();
}
}  // namespace

TEST(PhysicsHullShape, SupportIsBulletsOwnForEveryCountAndDirectionTiesIncluded) {
  std::mt19937 random(11);
  std::normal_distribution<float> n;
  // Random points, and a box's corners, whose faces tie along the axes.
  std::vector<std::vector<btVector3>> sets;
  for (int count = 1; count <= 19; ++count) {
    std::vector<btVector3> points;
    for (int i = 0; i < count; ++i) points.emplace_back(n(random), n(random), n(random));
    sets.push_back(points);
  }
  std::vector<btVector3> box;
  for (int i = 0; i < 8; ++i) box.emplace_back(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
  sets.push_back(box);
  std::vector<btVector3> directions = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 1, 0}, {0, 0, 0}};
  for (int i = 0; i < 200; ++i) directions.emplace_back(n(random), n(random), n(random));

  for (const auto& points : sets) {
    SCOPED_TRACE(points.size());
    btConvexHullShape bullet;
    HullShape ours;
    Fill(bullet, points);
    Fill(ours, points);
    ours.Prepare();
    EXPECT_EQ(ours.getShapeType(), HullShape::kShapeType);
    for (const btVector3& d : directions) {
      btVector3 expected = bullet.localGetSupportingVertexWithoutMargin(d);
      btVector3 got = ours.localGetSupportVertexWithoutMarginNonVirtual(d);
      ASSERT_EQ(got.x(), expected.x());
      ASSERT_EQ(got.y(), expected.y());
      ASSERT_EQ(got.z(), expected.z());
      btVector3 withMargin = ours.localGetSupportingVertex(d), bulletWithMargin = bullet.localGetSupportingVertex(d);
      ASSERT_EQ(withMargin.x(), bulletWithMargin.x());
      ASSERT_EQ(withMargin.y(), bulletWithMargin.y());
      ASSERT_EQ(withMargin.z(), bulletWithMargin.z());
    }
  }
}
