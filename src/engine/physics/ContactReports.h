#pragma once
// The touching collider pairs of one step, in the order they were first seen, found by pair in
// constant time. The arrays are kept from step to step, so that a scene in a steady state gathers
// its reports without allocating.
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class Collider;

class ContactReports {
 public:
  // One touching pair of colliders in a step, as first seen. A collider destroyed meanwhile is
  // null: such a report is delivered no further.
  struct Report {
    Collider* a = nullptr;
    Collider* b = nullptr;
    // The colliders' records in their scene (PhysicsScene::ColliderRecord).
    int recordA = -1;
    int recordB = -1;
    bool trigger = false;
    int contactCount = 0;
    btVector3 point{0, 0, 0};
    btVector3 normalOnB{0, 0, 0};  // from b towards a
    btVector3 relativeVelocity{0, 0, 0};  // b's velocity relative to a's
    btVector3 impulse{0, 0, 0};  // on a
    float separation = 0;
    bool Same(const Collider* x, const Collider* y) const { return (a == x && b == y) || (a == y && b == x); }
  };

  // Room for kReservedPairs from the start, so that a busy scene's step does not grow the lists
  // the first times more pairs touch than ever before.
  ContactReports();
  static constexpr size_t kReservedPairs = 256;

  // The report of the pair x, y (in either order), null when there is none.
  Report* Find(const Collider* x, const Collider* y);
  // Appends the report of a pair not yet in the list.
  void Add(const Report& report);
  void Clear();
  // Nulls the collider in every report that names it.
  void Forget(const Collider* c);
  size_t Size() const { return reports.size(); }
  Report& operator[](size_t i) { return reports[i]; }

 private:
  static size_t Hash(const Collider* x, const Collider* y);
  void Rehash(size_t slotCount);

  std::vector<Report> reports;
  // Open addressing over `reports` (indices, -1 free); a power of two, at least twice the reports.
  std::vector<int> slots;
};
