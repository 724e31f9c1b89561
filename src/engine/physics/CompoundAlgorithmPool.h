#pragma once
// Bullet's compound collision algorithm (a body made of several shapes, or of one shape off its
// frame, against another body) kept for reuse. Bullet makes one for each pair of bodies whose
// boxes come to overlap and destroys it when they part, and each new one allocates its lists (its
// child algorithms, a manifold list, a tree-walk stack), so that a busy level allocated in steps
// where nothing was made. Here the pair holds a small stand-in, from Bullet's algorithm pool, that
// lends it one of the pool's algorithms set up exactly as a new one would be; when the pair goes,
// the algorithm comes back with its lists' room. The collision work is Bullet's own, unchanged.
#include <memory>
#include <vector>

class btCollisionAlgorithmCreateFunc;
class btCollisionDispatcher;

class CompoundAlgorithmPool {
 public:
  CompoundAlgorithmPool();
  ~CompoundAlgorithmPool();
  CompoundAlgorithmPool(const CompoundAlgorithmPool&) = delete;
  CompoundAlgorithmPool& operator=(const CompoundAlgorithmPool&) = delete;

  // Makes the dispatcher take compound-against-other algorithms from this pool, in either order
  // (two compounds keep Bullet's compound-compound algorithm). The pool must outlive the
  // dispatcher's world, whose pairs hand their algorithms back as they go.
  void Register(btCollisionDispatcher& dispatcher);

 private:
  // Algorithms the pool's lists have room for before they grow.
  static constexpr size_t kReserved = 1024;
  struct Reusable;
  template <bool Swapped>
  struct CreateFunc;
  struct Stand;

  // Every algorithm made (as many as pairs of a compound were ever alive at once), and those free.
  std::vector<std::unique_ptr<Reusable>> all;
  std::vector<Reusable*> idle;
  std::unique_ptr<btCollisionAlgorithmCreateFunc> direct, swapped;
};
