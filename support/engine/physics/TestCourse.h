#pragma once
// A bumpy triangle-mesh ground (a grid with smooth bumps) for physics tests, benchmarks and tools.
class Node;
class TriangleMeshCollider;

class TestCourse {
 public:
  // A static course of (xCount + 1) × (zCount + 1) vertices, `cell` apart, centred on the origin in
  // x and z, with bumps up to `amplitude` high. Returns the collider on a new child of `parent`.
  static TriangleMeshCollider* Build(Node* parent, int xCount, int zCount, float cell, float amplitude);
  // Height of the course's surface formula at (x, z).
  static float Height(float x, float z, float amplitude);
};
