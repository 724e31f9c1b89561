/*
 * Lends compound collision algorithms to Bullet's pairs and takes them back for reuse, so that a
 * new pair need not build one from scratch. Register installs two factories in the dispatcher;
 * each takes an idle algorithm, or makes one if none is left, and gives Bullet a small Stand that
 * forwards to it. When Bullet destroys the Stand, the algorithm drops its children and returns to
 * the idle list. The pool owns the algorithms and the factories, so it must outlive the
 * dispatcher's use of them.
 */
#include "engine/physics/CompoundAlgorithmPool.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <new>

// Bullet's algorithm with a way to be set up again for another pair, as its constructor sets it
// up, and to give back its child algorithms while keeping its lists' room.
struct CompoundAlgorithmPool::Reusable : btCompoundCollisionAlgorithm {
  using btCompoundCollisionAlgorithm::btCompoundCollisionAlgorithm;

  // Expects an algorithm that has been through Release: preallocateChildAlgorithms fills the child
  // list afresh and would lose children still in it.
  void Reset(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
             const btCollisionObjectWrapper* body1, bool isSwapped) {
    m_dispatcher = ci.m_dispatcher1;
    m_isSwapped = isSwapped;
    m_sharedManifold = ci.m_manifold;
    m_ownsManifold = false;
    const btCollisionObjectWrapper* compound = isSwapped ? body1 : body0;
    // Bullet compares this revision with the shape's during processing and rebuilds the children
    // when they differ, so it must match the shape they are made from.
    m_compoundShapeRevision = static_cast<const btCompoundShape*>(compound->getCollisionShape())->getUpdateRevision();
    preallocateChildAlgorithms(body0, body1);
  }
  // What its destructor does, and the list emptied so that nothing is given back twice.
  void Release() {
    removeChildAlgorithms();
    m_childCollisionAlgorithms.resize(0);
  }
};

// What a pair holds: the lent algorithm, passed every call, handed back when the pair goes.
struct CompoundAlgorithmPool::Stand : btCollisionAlgorithm {
  CompoundAlgorithmPool* pool;
  Reusable* algorithm;
  Stand(const btCollisionAlgorithmConstructionInfo& ci, CompoundAlgorithmPool* p, Reusable* a)
      : btCollisionAlgorithm(ci), pool(p), algorithm(a) {}
  // Bullet runs this destructor and then frees the Stand's memory itself, while the algorithm
  // stays in `all`.
  ~Stand() override {
    algorithm->Release();
    pool->idle.push_back(algorithm);
  }
  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    algorithm->processCollision(body0, body1, info, result);
  }
  btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1, const btDispatcherInfo& info,
                                 btManifoldResult* result) override {
    return algorithm->calculateTimeOfImpact(body0, body1, info, result);
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override { algorithm->getAllContactManifolds(manifolds); }
};

// Swapped is true when the compound is the second body of the pair.
template <bool Swapped>
struct CompoundAlgorithmPool::CreateFunc : btCollisionAlgorithmCreateFunc {
  CompoundAlgorithmPool* pool;
  explicit CreateFunc(CompoundAlgorithmPool* p) : pool(p) {}
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override {
    Reusable* a;
    if (pool->idle.empty()) {
      pool->all.push_back(std::make_unique<Reusable>(ci, body0, body1, Swapped));
      a = pool->all.back().get();
    } else {
      a = pool->idle.back();
      pool->idle.pop_back();
      a->Reset(ci, body0, body1, Swapped);
    }
    // The memory has to come from the dispatcher, because Bullet gives it back there when the pair
    // goes; hence the placement new.
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(Stand));
    return new (memory) Stand(ci, pool, a);
  }
};

CompoundAlgorithmPool::CompoundAlgorithmPool()
    : direct(std::make_unique<CreateFunc<false>>(this)), swapped(std::make_unique<CreateFunc<true>>(this)) {
  // The algorithms sit behind unique pointers, so growing past this reserve does not move them or
  // upset a Stand's pointer.
  all.reserve(kReserved);
  idle.reserve(kReserved);
}

CompoundAlgorithmPool::~CompoundAlgorithmPool() = default;

void CompoundAlgorithmPool::Register(btCollisionDispatcher& dispatcher) {
  for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
    // A pair of two compounds keeps the create function the dispatcher already has.
    if (other == COMPOUND_SHAPE_PROXYTYPE) continue;
    // The dispatcher stores these as plain pointers, one factory for each order of the pair.
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other, direct.get());
    dispatcher.registerCollisionCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE, swapped.get());
  }
}
