// Shape construction of the primitive and mesh colliders.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConvexMeshCollider.h"
#include "engine/physics/HullShape.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TriangleMeshCollider.h"

namespace {
constexpr float kPi = 3.14159265358979f;

Vector3 Column(const Matrix4x4& m, int c) {
  Vector4 v = m.GetColumn(c);
  return {v.x, v.y, v.z};
}
// Column lengths are never negative, so a mirrored axis with scale -2 gives 2 here.
Vector3 AxisScales(const Matrix4x4& m) {
  return {Column(m, 0).Magnitude(), Column(m, 1).Magnitude(), Column(m, 2).Magnitude()};
}
// The rigid part of a matrix at a node-space point: its image and the matrix's rotation.
Collider::ShapePose PoseAt(const Matrix4x4& m, Vector3 localPoint) {
  Collider::ShapePose pose;
  pose.position = m.MultiplyPoint3x4(localPoint);
  Vector3 x = Column(m, 0).Normalized(), y = Column(m, 1).Normalized();
  // Taking z from x and y, and then y again from z and x, removes shear and keeps the basis
  // right-handed. With scale (1, 1, -1) z still comes out as (0, 0, 1), since a rotation cannot
  // hold a mirror.
  Vector3 z = Vector3::Cross(x, y).Normalized();
  y = Vector3::Cross(z, x);
  // An axis scaled to zero leaves no usable basis, so the pose keeps its position and the default
  // rotation.
  if (x == Vector3::zero() || z == Vector3::zero()) return pose;
  pose.rotation = Quaternion::FromBasis(x, y, z);
  return pose;
}
// The matrix goes into the points themselves, so a hull made here belongs at the identity pose.
// Without points there is no hull, and the caller gets null.
std::unique_ptr<ReusableHull> HullOf(const std::vector<Vector3>& points, const Matrix4x4& m) {
  if (points.empty()) return nullptr;
  auto hull = std::make_unique<ReusableHull>();
  std::vector<Vector3> seen;
  hull->Fill(points, m, seen);
  return hull;
}
// Estimates from the axis-aligned box of the transformed points: a unit cube at scale 2 has a box
// of 8 and counts as 4.8. The box depends on the rotation in the matrix, so the estimate does too.
float HullVolume(const std::vector<Vector3>& points, const Matrix4x4& m) {
  if (points.empty()) return 0;
  Vector3 lo = m.MultiplyPoint3x4(points[0]), hi = lo;
  for (const Vector3& p : points) {
    Vector3 q = m.MultiplyPoint3x4(p);
    lo = Vector3::Min(lo, q);
    hi = Vector3::Max(hi, q);
  }
  Vector3 d = hi - lo;
  // A hull fills roughly this share of its bounding box (a capsule about 0.6).
  return 0.6f * d.x * d.y * d.z;
}
}  // namespace

// --- box ---
std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Matrix4x4& m, ShapePose& pose) const {
  Vector3 s = AxisScales(m);
  // Bullet takes half extents: a size of 2 at scale 3 gives 3. The absolute value lets a negative
  // size act like a positive one.
  Vector3 half = Vector3::Scale(Vector3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, s) * 0.5f;
  pose = PoseAt(m, center);
  auto box = std::make_unique<btBoxShape>(ToBt(half));
  // A smallest half extent of 0.1 gives a margin of 0.02; from 0.2 upward the cap of 0.04 applies.
  float smallest = std::min({half.x, half.y, half.z});
  // Bullet keeps the margin inside the box; on thin boxes it must not eat the whole extent.
  box->setMargin(std::max(0.0f, std::min(0.04f, 0.2f * smallest)));
  return box;
}
float BoxCollider::ApproximateVolume(const Matrix4x4& m) const {
  Vector3 s = AxisScales(m);
  return std::fabs(size.x * s.x * size.y * s.y * size.z * s.z);
}

// --- sphere ---
std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Matrix4x4& m, ShapePose& pose) const {
  Vector3 s = AxisScales(m);
  pose = PoseAt(m, center);
  // A Bullet sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scales
  // (1, 2, 3) becomes 1.5. ApproximateVolume uses the same radius so that mass follows the real
  // shape.
  return std::make_unique<btSphereShape>(std::fabs(radius) * std::max({s.x, s.y, s.z}));
}
float SphereCollider::ApproximateVolume(const Matrix4x4& m) const {
  Vector3 s = AxisScales(m);
  float r = std::fabs(radius) * std::max({s.x, s.y, s.z});
  return 4.0f / 3.0f * kPi * r * r * r;
}
void SphereCollider::SetRadius(float value) {
  radius = value;
  MarkChanged();
}

// --- capsule ---
namespace {
// Turns the tip-to-tip height into the length of the straight part, which is what Bullet's
// capsules take. Radius 0.5 and height 2 at unit scale leave a cylinder of 1; a height below twice
// the radius leaves 0, which is a sphere. The radius follows the larger of the two scales across
// the axis, the height the scale along it.
void CapsuleDims(const CapsuleCollider& c, const Matrix4x4& m, float& r, float& cylinder) {
  Vector3 s = AxisScales(m);
  int d = std::clamp(c.direction, 0, 2);
  float cross = d == 0 ? std::max(s.y, s.z) : d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  r = std::fabs(c.radius) * cross;
  cylinder = std::max(0.0f, std::fabs(c.height) * s[d] - 2 * r);
}
}  // namespace
std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Matrix4x4& m, ShapePose& pose) const {
  float r, cylinder;
  CapsuleDims(*this, m, r, cylinder);
  pose = PoseAt(m, center);
  // The axis is chosen by shape type, so the pose needs no extra turn. The clamp matches the one
  // in CapsuleDims, so an out-of-range direction gets the same axis in both.
  switch (std::clamp(direction, 0, 2)) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default: return std::make_unique<btCapsuleShape>(r, cylinder);
  }
}
float CapsuleCollider::ApproximateVolume(const Matrix4x4& m) const {
  float r, cylinder;
  CapsuleDims(*this, m, r, cylinder);
  // The two end caps make one whole sphere, added to the cylinder between them.
  return kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
}

// --- convex mesh ---
void ConvexMeshCollider::SetPoints(std::vector<Vector3> value) {
  points = std::move(value);
  MarkChanged();
}
void ConvexMeshCollider::SetMesh(const Mesh& mesh) { SetPoints(mesh.Vertices()); }
std::unique_ptr<btCollisionShape> ConvexMeshCollider::BuildShape(const Matrix4x4& m, ShapePose& pose) const {
  // The points are already in the holder's frame, so any other pose would apply the transform
  // twice.
  pose = ShapePose{};
  std::unique_ptr<ReusableHull> hull = HullOf(points, m);
  if (hull) hull->meetsCoarseSurface = usesCoarseSurface;
  return hull;
}
float ConvexMeshCollider::ApproximateVolume(const Matrix4x4& m) const { return HullVolume(points, m); }

// The caller owns the `seen` buffer, so its storage can serve several fills. Its contents are
// discarded at the start.
void ReusableHull::Fill(const std::vector<Vector3>& points, const Matrix4x4& m, std::vector<Vector3>& seen) {
  m_unscaledPoints.resize(0);
  // A new hull's margin while its box is computed, so that a refilled hull is the same as a new one.
  setMargin(CONVEX_DISTANCE_MARGIN);
  // Render meshes repeat each position once per face that shares it; a hull needs it once, and
  // every repeated point costs in each support query of the collision step.
  seen.clear();
  seen.reserve(points.size());
  for (const Vector3& p : points) {
    // Points are compared exactly and before the transform; a cube mesh with 24 vertices shrinks
    // to its 8 corners. The search is linear, so the cost grows with the square of the distinct
    // points.
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
    seen.push_back(p);
    // Passing false puts off the bounding box, which would otherwise be recomputed for each point;
    // recalcLocalAabb does it once after the loop.
    addPoint(ToBt(m.MultiplyPoint3x4(p)), false);
  }
  Prepare();
  recalcLocalAabb();
  setMargin(ConvexMeshCollider::kMargin);
}

// --- triangle mesh ---
TriangleMeshCollider::TriangleMeshCollider() = default;
TriangleMeshCollider::~TriangleMeshCollider() = default;

namespace {
// Throws unless the indices form whole triangles and each one names an existing position; with 4
// positions, 0 to 3 pass. Callers run it before they store anything, so a rejected mesh leaves the
// old one in place.
void CheckTriangles(const char* what, const std::vector<int>& indices, size_t positionCount) {
  if (indices.size() % 3 != 0)
    throw std::invalid_argument(std::string("TriangleMeshCollider::") + what + ": index count is not a multiple of 3");
  for (int i : indices)
    if (i < 0 || i >= (int)positionCount)
      throw std::invalid_argument(std::string("TriangleMeshCollider::") + what + ": index out of range");
}
}  // namespace

void TriangleMeshCollider::SetMesh(std::vector<Vector3> newPositions, std::vector<int> newIndices) {
  CheckTriangles("SetMesh", newIndices, newPositions.size());
  positions = std::move(newPositions);
  indices = std::move(newIndices);
  // The coarse triangles index the old positions and would be meaningless with the new ones, so
  // SetCoarseSurface has to be called again after this.
  coarseIndices.clear();
  MarkChanged();
}
void TriangleMeshCollider::SetCoarseSurface(std::vector<int> newIndices) {
  CheckTriangles("SetCoarseSurface", newIndices, positions.size());
  coarseIndices = std::move(newIndices);
  MarkChanged();
}
void TriangleMeshCollider::SetMesh(const Mesh& mesh) {
  std::vector<int> all;
  // All submeshes are joined into one triangle list; the other overload then checks it.
  for (int s = 0; s < mesh.SubMeshCount(); ++s)
    for (uint16_t i : mesh.GetTriangles(s)) all.push_back(i);
  SetMesh(mesh.Vertices(), std::move(all));
}
std::unique_ptr<btCollisionShape> TriangleMeshCollider::BuildShape(const Matrix4x4& m, ShapePose& pose) const {
  pose = ShapePose{};
  // Bullet's BVH triangle mesh is meant for static objects, so a collider with a body falls back
  // to a hull.
  if (AttachedRigidbody() || AttachedArticulationBody()) {
    Log::Warning("TriangleMeshCollider on a moving body acts as the convex hull of its vertices: " +
                 (GetNode() ? GetNode()->Name() : std::string()));
    return HullOf(positions, m);
  }
  if (indices.empty()) return nullptr;
  // The world matrix is baked into the vertices so that the object itself sits at the origin.
  bakedVertices.resize(positions.size() * 3);
  for (size_t i = 0; i < positions.size(); ++i) {
    Vector3 p = m.MultiplyPoint3x4(positions[i]);
    bakedVertices[i * 3] = p.x;
    bakedVertices[i * 3 + 1] = p.y;
    bakedVertices[i * 3 + 2] = p.z;
  }
  // Bullet reads the index and vertex arrays in place rather than copying them, so both must
  // outlive the shape and stay where they are. The full and the coarse surface share the same
  // baked vertices.
  auto over = [&](const std::vector<int>& triangles) {
    return std::make_unique<btTriangleIndexVertexArray>(
        (int)(triangles.size() / 3), const_cast<int*>(triangles.data()), (int)(3 * sizeof(int)), (int)positions.size(),
        bakedVertices.data(), (int)(3 * sizeof(float)));
  };
  meshInterface = over(indices);
  auto shape = std::make_unique<btBvhTriangleMeshShape>(meshInterface.get(), true, true);
  // The coarse shape goes before its interface because it refers to it.
  coarseShape.reset();
  coarseInterface.reset();
  if (!coarseIndices.empty()) {
    coarseInterface = over(coarseIndices);
    coarseShape = std::make_unique<btBvhTriangleMeshShape>(coarseInterface.get(), true, true);
    // The user pointer carries no ownership; the collider keeps the coarse shape alive.
    shape->setUserPointer(coarseShape.get());
  }
  return shape;
}
