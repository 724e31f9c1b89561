/*
 * Generates contacts between a convex hull and a triangle mesh, dropping distant triangles before
 * the costly convex test. Register installs a creation function for each order of the pair, and
 * each places its algorithm in the dispatcher's memory. On each call processCollision prepares
 * Bullet's triangle callback, measures a sphere around the hull and walks the mesh through
 * NearTriangles, which forwards what lies in reach. The callback must be set up before the walk,
 * which uses its box, and the contact points are refreshed after it.
 */
#include "engine/physics/HullCourseAlgorithm.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <new>

#include "engine/physics/HullShape.h"

namespace {
// Beyond what the margins and thresholds allow, so that rounding in the convex test cannot matter.
constexpr btScalar kSafety = 0.005f;

// Squared distance from p to the triangle abc (closest point by Voronoi regions).
btScalar DistanceSquared(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  // The dot products place p against the corners first, then the edges, then the face. Take a =
  // (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.25,2): va, vb and vc come to 0.5, 0.25 and
  // 0.25, so the closest point is (0.25,0.25,0) and the result is 4.
  btVector3 ab = b - a, ac = c - a, ap = p - a;
  btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return ap.length2();
  btVector3 bp = p - b;
  btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return bp.length2();
  btScalar vc = d1 * d4 - d3 * d2;
  // Beside edge ab the closest point divides the edge by d1 and d3. In the same triangle p =
  // (0.5,-1,0) gives d1 = 0.5 and d3 = -0.5, hence the edge's middle and a result of 1.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return (p - (a + ab * (d1 / (d1 - d3)))).length2();
  btVector3 cp = p - c;
  btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return cp.length2();
  btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return (p - (a + ac * (d2 / (d2 - d6)))).length2();
  btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
    return (p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).length2();
  btScalar denom = 1 / (va + vb + vc);
  return (p - (a + ab * (vb * denom) + ac * (vc * denom))).length2();
}

// Passes on to Bullet's per-triangle callback the triangles within reach of a sphere.
struct NearTriangles : btTriangleCallback {
  btConvexTriangleCallback* inner = nullptr;
  btVector3 center;
  btScalar reachSquared = 0;
  HullCourseAlgorithm::Tally* tally = nullptr;
  void processTriangle(btVector3* t, int partId, int triangleIndex) override {
    if (tally) ++tally->offered;
    // The centre must be in the mesh's space, as the corners are. A triangle exactly at the reach
    // is still passed on.
    if (DistanceSquared(center, t[0], t[1], t[2]) > reachSquared) return;
    if (tally) ++tally->tested;
    inner->processTriangle(t, partId, triangleIndex);
  }
};

template <bool Swapped>
struct CreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override {
    // The memory has to come from the dispatcher, because Bullet hands it back there after
    // destroying the algorithm.
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(HullCourseAlgorithm));
    return new (memory) HullCourseAlgorithm(ci, body0, body1, Swapped);
  }
};
}  // namespace

// The triangle callback takes its manifold from the dispatcher here and releases it when
// destroyed, so contact points last from step to step as long as the pair does.
HullCourseAlgorithm::HullCourseAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         bool swapped_)
    : btActivatingCollisionAlgorithm(ci, body0, body1),
      triangles(ci.m_dispatcher1, body0, body1, swapped_),
      swapped(swapped_) {}

void HullCourseAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1, const btDispatcherInfo& dispatchInfo,
                                           btManifoldResult* resultOut) {
  // Bullet passes the bodies in the pair's order; from here on the code speaks only of hull and
  // mesh.
  const btCollisionObjectWrapper* hullWrap = swapped ? body1 : body0;
  const btCollisionObjectWrapper* meshWrap = swapped ? body0 : body1;
  const auto* mesh = static_cast<const btConcaveShape*>(meshWrap->getCollisionShape());
  // These casts rest on Register, which names only hull and triangle-mesh types for this
  // algorithm.
  const auto* hull = static_cast<const btConvexHullShape*>(hullWrap->getCollisionShape());
  // A hull that asks for it meets the mesh's coarse surface, when the mesh carries one.
  if (hull->getShapeType() == HullShape::kShapeType && static_cast<const HullShape*>(hull)->meetsCoarseSurface &&
      mesh->getUserPointer())
    mesh = static_cast<const btConcaveShape*>(mesh->getUserPointer());
  // Read after the choice of surface, so that the margin is that of the mesh really walked.
  btScalar triangleMargin = mesh->getMargin();

  // The same set-up as Bullet's convex-concave algorithm.
  resultOut->setPersistentManifold(triangles.m_manifoldPtr);
  // Also computes the hull's box in the mesh's space, which the walk below asks for.
  triangles.setTimeStepAndCounters(triangleMargin, dispatchInfo, hullWrap, meshWrap, resultOut);
  triangles.m_manifoldPtr->setBodies(hullWrap->getCollisionObject(), meshWrap->getCollisionObject());

  // The hull's points within a sphere about its box centre, in the mesh's space.
  btVector3 lo, hi;
  // The box centre need not be the best centre: the radius is measured from it to the farthest
  // point, so the sphere holds every point in any case.
  hull->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 localCenter = (lo + hi) * btScalar(0.5);
  btScalar radiusSquared = 0;
  for (int i = 0; i < hull->getNumPoints(); ++i)
    radiusSquared = btMax(radiusSquared, (hull->getScaledPoint(i) - localCenter).length2());
  NearTriangles near;
  near.inner = &triangles;
  near.tally = tally;
  if (tally) ++tally->pairs;
  // World transforms only turn and move, so the radius measured in the hull's space holds
  // unchanged in the mesh's.
  near.center = meshWrap->getWorldTransform().invXform(hullWrap->getWorldTransform() * localCenter);
  // A contact point is kept while the surfaces (each with its margin) are within the manifold's
  // breaking threshold, or the closest-point distance asked for.
  btScalar reach = btSqrt(radiusSquared) + hull->getMargin() + triangleMargin +
                   triangles.m_manifoldPtr->getContactBreakingThreshold() +
                   resultOut->m_closestPointDistanceThreshold + kSafety;
  // Squared to match DistanceSquared. A radius of 0.5, margins of 0.01 each, a threshold of 0.02
  // and no extra distance give a reach of 0.545, squared about 0.297.
  near.reachSquared = reach * reach;

  mesh->processAllTriangles(&near, triangles.getAabbMin(), triangles.getAabbMax());
  // Drops kept points that have since moved apart, including those whose triangles were left out
  // this time.
  resultOut->refreshContactPoints();
  // The wrappers belong to this call alone, so the callback must not hold on to them.
  triangles.clearWrapperData();
}

thread_local HullCourseAlgorithm::Tally* HullCourseAlgorithm::tally = nullptr;

void HullCourseAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
  if (triangles.m_manifoldPtr) manifolds.push_back(triangles.m_manifoldPtr);
}

void HullCourseAlgorithm::Register(btCollisionDispatcher& dispatcher) {
  // The dispatcher stores plain pointers to these, so they are static to outlive it. They hold no
  // state of a pair, and several dispatchers can share them.
  static CreateFunc<false> direct;
  static CreateFunc<true> swappedFunc;
  // Bullet looks algorithms up by exact shape type, so HullShape's own type needs its entries
  // beside the plain hull's.
  for (int hull : {(int)CONVEX_HULL_SHAPE_PROXYTYPE, HullShape::kShapeType}) {
    dispatcher.registerCollisionCreateFunc(hull, TRIANGLE_MESH_SHAPE_PROXYTYPE, &direct);
    dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, hull, &swappedFunc);
  }
}
