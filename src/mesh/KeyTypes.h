#pragma once
// Dictionary keys of the geometry code: positions compared exactly (+0 equals -0, and the hashes
// agree), vertices by identity.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/Vector3.h"

class Vertex;

// Hash and equality of a position by exact value.
struct Vector3ExactHash {
  static uint64_t Bits(float f) {
    f += 0.0f;  // folds -0 into +0
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  }
  static uint64_t Mix(uint64_t h) {
    h ^= h >> 31;
    h *= 0x7FB5D329728EA185ull;
    h ^= h >> 27;
    h *= 0x81DADEF4BC2DD44Dull;
    h ^= h >> 33;
    return h;
  }
  static uint64_t Combine(uint64_t h, Vector3 v) {
    h = Mix(h ^ ((Bits(v.x) << 32) | Bits(v.y)));
    return Mix(h ^ Bits(v.z));
  }
  size_t operator()(Vector3 v) const { return (size_t)Combine(0x243F6A8885A308D3ull, v); }
};

// Two positions in canonical order, p0 the lesser by Compare.
struct PositionPair {
  Vector3 p0, p1;
  PositionPair() = default;
  PositionPair(Vector3 a, Vector3 b) {
    if (Compare(a, b) < 0) {
      p0 = a;
      p1 = b;
    } else {
      p0 = b;
      p1 = a;
    }
  }
  // Lexicographic on x, then y, then z: -1, 0 or +1.
  static int Compare(Vector3 a, Vector3 b) {
    if (a.x < b.x) return -1;
    if (a.x > b.x) return 1;
    if (a.y < b.y) return -1;
    if (a.y > b.y) return 1;
    if (a.z < b.z) return -1;
    if (a.z > b.z) return 1;
    return 0;
  }
  bool operator==(const PositionPair&) const = default;
  std::string ToString() const;
  struct Hash {
    size_t operator()(const PositionPair& k) const {
      return (size_t)Vector3ExactHash::Combine(Vector3ExactHash::Combine(0x13198A2E03707344ull, k.p0), k.p1);
    }
  };
};

// Two vertices in canonical order: v0 the one at the lesser position.
struct VertexPair {
  Vertex* v0 = nullptr;
  Vertex* v1 = nullptr;
  VertexPair() = default;
  VertexPair(Vertex* a, Vertex* b);
  bool operator==(const VertexPair&) const = default;
  std::string ToString() const;
  struct Hash {
    size_t operator()(const VertexPair& k) const {
      return (size_t)Vector3ExactHash::Mix((uint64_t)(uintptr_t)k.v0 * 31 ^ (uint64_t)(uintptr_t)k.v1);
    }
  };
};

// A corner p1 between p0 and p2 on a face with the given normal.
struct EdgeRun {
  Vector3 faceNormal, p0, p1, p2;
  bool operator==(const EdgeRun&) const = default;
  std::string ToString() const;
  struct Hash {
    size_t operator()(const EdgeRun& k) const {
      uint64_t h = Vector3ExactHash::Combine(0xA4093822299F31D0ull, k.faceNormal);
      h = Vector3ExactHash::Combine(h, k.p0);
      h = Vector3ExactHash::Combine(h, k.p1);
      return (size_t)Vector3ExactHash::Combine(h, k.p2);
    }
  };
};

// A point tested against a directed edge of a face with the given normal.
struct PointinclusionKey {
  Vector3 point, edgeBegin, edgeEnd, normal;
  bool operator==(const PointinclusionKey&) const = default;
  struct Hash {
    size_t operator()(const PointinclusionKey& k) const {
      uint64_t h = Vector3ExactHash::Combine(0x082EFA98EC4E6C89ull, k.point);
      h = Vector3ExactHash::Combine(h, k.edgeBegin);
      h = Vector3ExactHash::Combine(h, k.edgeEnd);
      return (size_t)Vector3ExactHash::Combine(h, k.normal);
    }
  };
};

// Identity hash of an object pointer.
struct PointerHash {
  size_t operator()(const void* p) const { return (size_t)Vector3ExactHash::Mix((uint64_t)(uintptr_t)p); }
};
