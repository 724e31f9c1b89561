#pragma once
// Bullet's contact generation between a convex hull and a triangle mesh (a body on the course),
// with the triangles that cannot touch the hull left out before the narrow phase. Bullet's own
// algorithm runs a full convex test (GJK) against every triangle whose box overlaps the hull's box;
// on a fine course a resting sphere's box holds a few dozen triangles of which two or three are
// near it. A triangle farther from the hull's bounding sphere than the margins and the contact
// threshold can give no contact point, so leaving it out changes no result; every other triangle
// goes through Bullet's own per-triangle code as before, in the same order. A hull that asks for
// it meets the mesh's coarse surface instead (TriangleMeshCollider::SetCoarseSurface).
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>

class btCollisionDispatcher;

class HullCourseAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();

  HullCourseAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                      const btCollisionObjectWrapper* body1, bool swapped);

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;
  // The scenes step discretely; Bullet asks for a time of impact only in continuous dispatch.
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override;

  // Makes the dispatcher use this algorithm for hull and triangle-mesh pairs, in either order.
  static void Register(btCollisionDispatcher& dispatcher);

  // Counts of the work done, for profiling: triangles the mesh offered (their boxes overlap the
  // hull's) and those that went on to the per-triangle convex test.
  struct Tally {
    long long pairs = 0, offered = 0, tested = 0;
  };
  // While set, this thread's pairs add to it.
  static thread_local Tally* tally;

 private:
  btConvexTriangleCallback triangles;
  bool swapped;
};
