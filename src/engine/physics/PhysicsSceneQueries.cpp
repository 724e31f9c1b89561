// Ray and sphere queries against the scene's world.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

#include <algorithm>

#include "engine/Node.h"
#include "engine/StableSort.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConvexMeshCollider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsSceneInternals.h"

namespace {
// Answers ray casts and sphere casts by giving Bullet callbacks that turn its raw results into
// RaycastHits. The callbacks share HitList, which rejects unwanted colliders and merges several
// results on one collider. RaycastAll and SphereCastAll clear the caller's vector, call Sync so
// that pending changes reach the world before it is asked, and sort what was found; Raycast and
// SphereCast run them on the scene's queryHits and copy the first element. That vector, like
// sweptHits and the hull used by QueryShape, is reused, so a later query overwrites what an
// earlier one left there.
bool AcceptsTriggers(const PhysicsScene& s, PhysicsScene::QueryTriggers t) {
  return t == PhysicsScene::QueryTriggers::Collide || (t == PhysicsScene::QueryTriggers::UseGlobal && s.queriesHitTriggers);
}

// Keeps the nearest hit of every collider.
struct HitList {
  std::vector<RaycastHit>* hits;
  uint32_t mask;
  bool triggers;
  PhysicsScene::ColliderFilter filter = nullptr;
  // The null tests come first because the later ones read the collider and its node.
  bool Accept(Collider* c) const {
    if (!c || !c->GetNode()) return false;
    if (c->isTrigger && !triggers) return false;
    if (filter && !filter(*c)) return false;
    // The & 31 keeps the shift within the 32 bits of the mask. With mask 8 (bit 3 set), layer 3
    // gives 1 and is accepted, layer 2 gives 0; layer 35 counts as layer 3.
    return (mask >> (c->GetNode()->layer & 31)) & 1u;
  }
  // A linear search keeps one entry per collider. Results at 5, 3 and 4 on the same collider leave
  // 3; an equal distance keeps the earlier result. The bodies aren't written again on a
  // replacement, as they depend on the collider alone.
  void Add(Collider* c, float distance, const btVector3& point, const btVector3& normal, int triangle) {
    for (auto& h : *hits)
      if (h.collider == c) {
        if (distance < h.distance) {
          h.distance = distance;
          h.point = FromBt(point);
          h.normal = FromBt(normal);
          h.triangleIndex = triangle;
        }
        return;
      }
    RaycastHit h;
    h.collider = c;
    h.rigidbody = c->AttachedRigidbody();
    h.articulationBody = c->AttachedArticulationBody();
    h.distance = distance;
    h.point = FromBt(point);
    h.normal = FromBt(normal);
    h.triangleIndex = triangle;
    hits->push_back(h);
  }
};

// Bullet uses the same field for the child of a compound and the triangle of a mesh, so callers
// must ask the collider which one it is. A plain shape comes without shape info and gives -1.
int ChildOrTriangle(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

struct RayAll : public btCollisionWorld::RayResultCallback {
  HitList list;
  btVector3 from, to;
  float length;
  // Runs before the shape test and doesn't call the base version, so Bullet's own group and mask
  // play no part here. Passing only means that the object may hold a match: Accept still judges
  // the single collider that was hit, including its layer.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* info = PhysicsObjectInfo::Of(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!info) return false;
    if (!list.triggers && info->trigger) return false;
    if (!list.filter) return true;
    // The shape test is the cost: an object none of whose colliders can count is not tested.
    for (Collider* c : info->colliders)
      if (c && list.filter(*c)) return true;
    return false;
  }
  // Returning m_closestHitFraction unchanged, here and for rejected colliders, leaves the ray at
  // full length. Returning the hit's fraction would shorten it, and colliders farther away would
  // no longer be reported.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* info = PhysicsObjectInfo::Of(r.m_collisionObject);
    int index = ChildOrTriangle(r.m_localShapeInfo);
    Collider* c = info->ColliderAt(index);
    if (!list.Accept(c)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    btVector3 p = from.lerp(to, r.m_hitFraction);
    bool mesh = !c->IsConvex();
    // The fraction runs from 0 to 1 along the ray, so 0.25 on a ray of length 40 is distance 10.
    // For a convex collider the index names a compound child, not a triangle, hence the -1.
    list.Add(c, r.m_hitFraction * length, p, n.normalized(), mesh ? index : -1);
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
};

struct SweepAll : public btCollisionWorld::ConvexResultCallback {
  HitList list;
  float length;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* info = PhysicsObjectInfo::Of(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!info) return false;
    return list.triggers || !info->trigger;
  }
  // Like the ray version, this never shortens the sweep. The hit point is passed on without a
  // transform because Bullet reports it in world space despite the field's name; only the normal
  // may need turning.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    auto* info = PhysicsObjectInfo::Of(r.m_hitCollisionObject);
    int index = ChildOrTriangle(r.m_localShapeInfo);
    Collider* c = info->ColliderAt(index);
    if (!list.Accept(c)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    list.Add(c, r.m_hitFraction * length, r.m_hitPointLocal, n.normalized(), !c->IsConvex() ? index : -1);
    return m_closestHitFraction;
  }
};

struct OverlapAll : public btCollisionWorld::ContactResultCallback {
  HitList list;
  const btCollisionObject* probe;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o == probe) return false;
    auto* info = PhysicsObjectInfo::Of(o);
    if (!info) return false;
    return list.triggers || !info->trigger;
  }
  // Bullet may pass the probe as either object of the pair, so index, point and normal are chosen
  // by which side it is on. m_normalWorldOnB points from B towards A: with the probe as A it
  // already points at the probe, otherwise it is negated. Several contact points on one collider
  // all have distance 0, so the first one stays.
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    auto* info = PhysicsObjectInfo::Of(other);
    if (!info) return 0;
    Collider* c = info->ColliderAt(probeFirst ? index1 : index0);
    if (!list.Accept(c)) return 0;
    btVector3 n = probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    list.Add(c, 0, probeFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA(), n, -1);
    return 0;
  }
};

void SortByDistance(std::vector<RaycastHit>& hits) {
  StableSort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}
}  // namespace

// Who owns the result depends on the path: a freshly built shape lives in built, while the query
// hull belongs to the scene and keeps its content only until the next Fill. Returns null when the
// shape isn't convex or the mesh has no points.
const btConvexShape* PhysicsScene::Internals::QueryShape(const Collider& c, Collider::ShapePose& pose,
                                                        std::unique_ptr<btCollisionShape>& built) {
  Matrix4x4 m = c.GetNode()->LocalToWorldMatrix();
  // A mesh collider that isn't registered yet has no scene to borrow a hull from, so it takes the
  // BuildShape path too.
  auto* mesh = dynamic_cast<const ConvexMeshCollider*>(&c);
  if (!mesh || !c.scene) {
    built = c.BuildShape(m, pose);
    return dynamic_cast<const btConvexShape*>(built.get());
  }
  // The same hull BuildShape makes, in a hull kept for queries.
  pose = Collider::ShapePose{};
  if (mesh->points.empty()) return nullptr;
  PhysicsScene& s = *c.scene;
  s.queryHull->Fill(mesh->points, m, s.queryHullPoints);
  return s.queryHull.get();
}

int PhysicsScene::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                             uint32_t layerMask, QueryTriggers triggers, ColliderFilter filter) {
  hits.clear();
  Sync();
  Vector3 dir = direction.Normalized();
  // Written as !(x > 0) so that a NaN distance is rejected along with zero and negative ones.
  if (dir == Vector3::zero() || !(maxDistance > 0)) return 0;
  maxDistance = std::min(maxDistance, kInfinity);
  RayAll cb;
  cb.list = {&hits, layerMask, AcceptsTriggers(*this, triggers), filter};
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * maxDistance);
  cb.length = maxDistance;
  // Exact hits on round shapes (the default ray test lands millimetres off on capsules).
  cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  world->rayTest(cb.from, cb.to, cb);
  SortByDistance(hits);
  return (int)hits.size();
}

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggers triggers) {
  // The result is sorted, so element 0 is the nearest. On a miss hit is left as the caller passed
  // it.
  if (RaycastAll(origin, direction, queryHits, maxDistance, layerMask, triggers) == 0) return false;
  hit = queryHits[0];
  return true;
}

int PhysicsScene::SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& hits,
                                float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  hits.clear();
  Sync();
  Vector3 dir = direction.Normalized();
  if (dir == Vector3::zero() || !(maxDistance > 0) || !(radius > 0)) return 0;
  maxDistance = std::min(maxDistance, kInfinity);
  bool withTriggers = AcceptsTriggers(*this, triggers);
  btSphereShape sphere(radius);
  // Colliders the sphere already overlaps at the start count as hits at distance 0.
  btCollisionObject probe;
  // The probe lives on the stack and is never added to the world; contactTest needs only its shape
  // and transform.
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(origin)));
  OverlapAll overlap;
  overlap.list = {&hits, layerMask, withTriggers, nullptr};
  overlap.probe = &probe;
  world->contactTest(&probe, overlap);
  // Swept hits are gathered apart from the overlaps so that the merge below can tell which
  // collider came from which test.
  std::vector<RaycastHit>& swept = sweptHits;
  swept.clear();
  SweepAll cb;
  cb.list = {&swept, layerMask, withTriggers, nullptr};
  cb.length = maxDistance;
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
  world->convexSweepTest(&sphere, from, to, cb, 0);
  // An overlap wins over a swept hit on the same collider. If the start touches A, and the sweep
  // reports A at 0.2 and B at 3, the result is A at 0 and B at 3.
  for (auto& h : swept) {
    bool seen = false;
    for (auto& o : hits)
      if (o.collider == h.collider) seen = true;
    if (!seen) hits.push_back(h);
  }
  SortByDistance(hits);
  return (int)hits.size();
}

bool PhysicsScene::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers) {
  if (SphereCastAll(origin, radius, direction, queryHits, maxDistance, layerMask, triggers) == 0) return false;
  hit = queryHits[0];
  return true;
}
