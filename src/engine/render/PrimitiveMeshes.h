#pragma once
// Simple display meshes (box, UV sphere, ground plane) with normals and UVs, wound clockwise
// seen from outside, for test scenes and placeholders.
#include <memory>

#include "engine/Mesh.h"

class PrimitiveMeshes {
 public:
  // An axis-aligned box centred on the origin, with hard edges (4 vertices per face).
  static std::shared_ptr<Mesh> Box(Vector3 size = Vector3::one());
  // A sphere of `radius` from `longitudes` x `latitudes` quads (at least 3 x 2).
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int longitudes = 24, int latitudes = 16);
  // A square in the xz plane facing +y, `cells` x `cells` quads, UVs repeating once per cell.
  static std::shared_ptr<Mesh> Plane(float size = 10.0f, int cells = 1);
};
