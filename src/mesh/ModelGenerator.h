#pragma once
// Builders of closed primitive half-edge models that can later be cut: the octahedron-based sphere,
// the capsule (the default body part) and the star cylinder. Faces run outward; coincident corners
// share a position; texture seams are separate vertices at the same position.
#include <memory>
#include <string>

#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "mesh/Model.h"

class ModelGenerator {
 public:
  // Divisions below their smallest meaningful value (1, or 0 for the capsule's rounding) are
  // raised to it with a warning, since they would divide by zero or give negative counts.
  static std::unique_ptr<Model> GenerateOctahedoronBasedSphere(const std::string& name, float radius, int division,
                                                               Vector2 uRange, Vector2 vRange);
  static std::unique_ptr<Model> GenerateCapsule(const std::string& name, Vector3 axis, float radius, float height,
                                                float roundingHeight, int horizontalDivision, int roundingDivision,
                                                Vector2 uRange, Vector2 vRange);
  // sideVRatio is accepted for callers' sake and not used.
  static std::unique_ptr<Model> GenerateStarCylinder(const std::string& name, Vector3 axis, float outerRadius,
                                                     float innerRadius, int division, float height, float sideVRatio,
                                                     Vector2 uRange, Vector2 vRange);

 private:
  static int AtLeast(int value, int minimum, const char* what);
  static void SideFrame(Vector3 axis, Vector3& s1, Vector3& s2);
};
