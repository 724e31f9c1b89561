/*
 * Computes vertex arrays and index lists for a sphere, a capsule and a star-shaped prism and hands
 * them to a new Model. Each generator first passes its divisions through AtLeast and sizes its
 * arrays from the results; the capsule and the star also take two side directions from SideFrame
 * to go round their axis. Vertices are placed by index formulas that the face loops repeat, so a
 * change of layout has to be made in both places.
 */
#include "mesh/ModelGenerator.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Mathf.h"

namespace {
constexpr float TwoPi = 2.0f * Mathf::PI;
}

// Callers must go on with the returned value, not their argument, since array sizes and divisors
// are computed from it.
int ModelGenerator::AtLeast(int value, int minimum, const char* what) {
  if (value >= minimum) return value;
  Log::Warning(std::string("ModelGenerator: ") + what + " " + std::to_string(value) + " raised to " +
               std::to_string(minimum));
  return minimum;
}

// The helper h is the z axis when the axis leans towards y and the y axis otherwise, so the first
// cross product never comes near zero for a unit axis. With axis = y this gives s1 = x and s2 = z;
// the face windings below rely on that handedness.
void ModelGenerator::SideFrame(Vector3 axis, Vector3& s1, Vector3& s2) {
  Vector3 h = std::fabs(axis.y) > 0.707f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  s1 = Vector3::Cross(axis, h).Normalized();
  s2 = Vector3::Cross(s1, axis).Normalized();
}

std::unique_ptr<Model> ModelGenerator::GenerateOctahedoronBasedSphere(const std::string& name, float radius,
                                                                       int division, Vector2 uRange, Vector2 vRange) {
  const int d = AtLeast(division, 1, "sphere division");
  // Vertices in one octant: row i holds i + 1 of them. With d = 2 that is 1 + 2 + 3 = 6, so the
  // sphere has 48.
  const int m = (d + 1) * (d + 2) / 2;
  const float du = uRange.y - uRange.x, dv = vRange.y - vRange.x;
  std::vector<Vector3> positions((size_t)(8 * m)), normals((size_t)(8 * m));
  std::vector<Vector2> uvs((size_t)(8 * m));
  for (int i = 0; i <= d; ++i)
    for (int j = 0; j <= i; ++j) {
      // The point starts on the flat octahedron face, where x + y + z = 1, and normalising moves
      // it out to the sphere. Row i = 0 is the pole and i = d the equator; j runs from the x side
      // to the z side.
      Vector3 p = Vector3((float)(i - j) / (float)d, 1.0f - (float)i / (float)d, (float)j / (float)d).Normalized() *
                  radius;
      // Four quarter turns of p about y, in order of growing phi, then the same four with y
      // negated. The k % 4 and k < 4 tests below depend on this order.
      const Vector3 mapped[8] = {p,
                                 {-p.z, p.y, p.x},
                                 {-p.x, p.y, -p.z},
                                 {p.z, p.y, -p.x},
                                 {p.x, -p.y, p.z},
                                 {-p.z, -p.y, p.x},
                                 {-p.x, -p.y, -p.z},
                                 {p.z, -p.y, -p.x}};
      for (int k = 0; k < 8; ++k) {
        size_t index = (size_t)(k * m + i * (i + 1) / 2 + j);
        Vector3 q = mapped[k];
        positions[index] = q;
        normals[index] = q.Normalized();
        // atan2 covers half a turn either way; the negative half is moved up, so -0.25 becomes
        // 0.75.
        float phi = std::atan2(q.z, q.x) / TwoPi;
        if (phi < 0) phi += 1.0f;
        // Rounding can put |y| a hair above the radius; acos must stay defined there.
        float cosine = radius != 0.0f ? q.y / radius : normals[index].y;
        uvs[index] = Vector2(uRange.x + du * phi,
                             vRange.x + dv * (1.0f - std::acos(Mathf::Clamp(cosine, -1.0f, 1.0f)) / Mathf::PI));
      }
    }
  // At a pole x and z are both zero and give no usable angle. Each octant has its own pole vertex,
  // which takes the u of the octant's middle: 1/8 of the range for k = 0, 3/8 for k = 1.
  for (int k = 0; k < 8; ++k) {
    float u = uRange.x + du * (float)(2 * (k % 4) + 1) / 8.0f;
    uvs[(size_t)(k * m)] = Vector2(u, k < 4 ? vRange.y : vRange.x);
  }
  // The last edge of octants 3 and 7 comes back to phi = 0. Without the end of uRange there, the
  // last triangles would run backwards across the whole texture.
  for (int k : {3, 7})
    for (int i = 1; i <= d; ++i) uvs[(size_t)(k * m + i * (i + 1) / 2 + i)].x = uRange.y;

  std::vector<int> block;
  // Joins row i to row i + 1 with 2i + 1 triangles; k and kk are the first vertices of the two
  // rows. For i = 1 (k = 1, kk = 3) they are 1 4 3, 1 2 4 and 2 5 4.
  for (int i = 0; i < d; ++i) {
    int k = i * (i + 1) / 2, kk = k + i + 1;
    block.insert(block.end(), {k, kk + 1, kk});
    for (int l = 0; l < i; ++l)
      block.insert(block.end(), {k + l, k + l + 1, kk + l + 1, k + l + 1, kk + l + 2, kk + l + 1});
  }
  std::vector<int> indices;
  indices.reserve(block.size() * 8);
  // Negating y mirrors an octant and flips its winding, so the lower four list their corners in
  // reverse to keep facing outward.
  for (int k = 0; k < 8; ++k)
    for (size_t t = 0; t < block.size(); t += 3) {
      int o = k * m;
      if (k < 4) indices.insert(indices.end(), {block[t] + o, block[t + 1] + o, block[t + 2] + o});
      else indices.insert(indices.end(), {block[t + 2] + o, block[t + 1] + o, block[t] + o});
    }
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(Model::PrimitiveType::Triangles, std::move(indices));
  return std::make_unique<Model>(name, positions, normals, std::span<const Vector4>(), uvs,
                                 std::span<const Color32>(), lists);
}

std::unique_ptr<Model> ModelGenerator::GenerateCapsule(const std::string& name, Vector3 axis, float radius,
                                                       float height, float roundingHeight, int horizontalDivision,
                                                       int roundingDivision, Vector2 uRange, Vector2 vRange) {
  const int hd = AtLeast(horizontalDivision, 1, "capsule horizontal division");
  const int rd = AtLeast(roundingDivision, 0, "capsule rounding division");
  // Each ring has one extra column for the texture seam. With hd = 8 and rd = 2 there are 6 rings
  // of 9 vertices plus 2 poles, 56 in all.
  const int g = hd + 1;
  const int rings = 2 * (rd + 1);
  const size_t count = (size_t)(rings * g + 2);
  const float du = uRange.y - uRange.x, dv = vRange.y - vRange.x;
  Vector3 s1, s2;
  SideFrame(axis, s1, s2);
  std::vector<Vector3> positions(count), normals(count);
  std::vector<Vector2> uvs(count);
  const float uMid = (uRange.x + uRange.y) / 2.0f;
  positions[0] = axis * (height / 2.0f);
  normals[0] = axis;
  uvs[0] = Vector2(uMid, vRange.y);
  positions[count - 1] = -axis * (height / 2.0f);
  normals[count - 1] = -axis;
  uvs[count - 1] = Vector2(uMid, vRange.x);
  auto at = [g](int k, int i) { return (size_t)(1 + k * g + i); };
  for (int a = 0; a <= rd; ++a) {
    // Since e² + r² = 1, the rings follow a quarter ellipse from the pole to the full radius, and
    // the normals have unit length if the axis does. With rd = 1, s = 0.5 gives r of about 0.866
    // and s = 1 gives r = 1.
    float s = (float)(a + 1) / (float)(rd + 1), e = 1.0f - s, r = std::sqrt(1.0f - e * e);
    float G = height / 2.0f - roundingHeight * s;
    // A flat capsule has no height to spread v over; its rings take the start of the range.
    float I = height != 0.0f ? vRange.x + dv * G / height : vRange.x;
    // Rings are numbered from top to bottom. With rd = 2, a = 0 fills rings 0 and 5, and a = 2
    // fills rings 2 and 3.
    int upper = a, lower = 2 * rd + 1 - a;
    for (int i = 0; i < hd; ++i) {
      float theta = TwoPi * ((float)i / (float)hd - 0.5f);
      Vector3 rho = s2 * std::cos(theta) - s1 * std::sin(theta);
      float u = uRange.x + du * (float)i / (float)hd;
      positions[at(upper, i)] = axis * G + rho * (radius * r);
      normals[at(upper, i)] = axis * e + rho * r;
      uvs[at(upper, i)] = Vector2(u, 0.5f + I);
      positions[at(lower, i)] = -axis * G + rho * (radius * r);
      normals[at(lower, i)] = -axis * e + rho * r;
      uvs[at(lower, i)] = Vector2(u, 0.5f - I);
    }
  }
  // The seam column is copied, not computed at the closing angle, where rounding could move it off
  // the first column.
  for (int k = 0; k < rings; ++k) {
    positions[at(k, hd)] = positions[at(k, 0)];
    normals[at(k, hd)] = normals[at(k, 0)];
    uvs[at(k, hd)] = Vector2(uRange.y, uvs[at(k, 0)].y);
  }
  std::vector<int> indices;
  auto V = [&](int k, int i) { return (int)at(k, i); };
  // Each polygon is its corner count followed by its indices: a fan at the top pole, quads between
  // neighbouring rings, then a fan at the bottom. The band between rings rd and rd + 1 is the
  // straight side.
  for (int i = 1; i <= hd; ++i) indices.insert(indices.end(), {3, V(0, i - 1), 0, V(0, i)});
  for (int k = 0; k < rings - 1; ++k)
    for (int i = 0; i < hd; ++i) indices.insert(indices.end(), {4, V(k + 1, i), V(k, i), V(k, i + 1), V(k + 1, i + 1)});
  int pole = (int)count - 1;
  for (int i = 0; i < hd; ++i) indices.insert(indices.end(), {3, pole, V(rings - 1, i), V(rings - 1, i + 1)});
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(Model::PrimitiveType::Polygons, std::move(indices));
  return std::make_unique<Model>(name, positions, normals, std::span<const Vector4>(), uvs,
                                 std::span<const Color32>(), lists);
}

std::unique_ptr<Model> ModelGenerator::GenerateStarCylinder(const std::string& name, Vector3 axis, float outerRadius,
                                                            float innerRadius, int division, float height,
                                                            float /*sideVRatio*/, Vector2 uRange, Vector2 vRange) {
  const int n = AtLeast(division, 1, "star cylinder division");
  // Two centres, four vertices for each point of the star and a closing pair: 24 for a division of
  // 5. From index 2 on, tops are even and bottoms odd, which the face loops rely on.
  const size_t count = (size_t)(4 * n + 4);
  const float du = uRange.y - uRange.x;
  Vector3 s1, s2;
  SideFrame(axis, s1, s2);
  std::vector<Vector3> positions(count);
  std::vector<Vector2> uvs(count);
  Vector3 top = axis * (height / 2.0f);
  const float uMid = (uRange.x + uRange.y) / 2.0f;
  positions[0] = top;
  uvs[0] = Vector2(uMid, vRange.y);
  positions[1] = -top;
  uvs[1] = Vector2(uMid, vRange.x);
  for (int i = 0; i < n; ++i) {
    // Outer corners stand at whole steps and inner ones halfway between: with a division of 5, at
    // 0 and 36 degrees.
    float t = (float)i / (float)n, t2 = ((float)i + 0.5f) / (float)n;
    Vector3 outer = (s1 * std::cos(TwoPi * t) + s2 * std::sin(TwoPi * t)) * outerRadius;
    Vector3 inner = (s1 * std::cos(TwoPi * t2) + s2 * std::sin(TwoPi * t2)) * innerRadius;
    size_t b = (size_t)(2 + 4 * i);
    positions[b] = top + outer;
    positions[b + 1] = -top + outer;
    positions[b + 2] = top + inner;
    positions[b + 3] = -top + inner;
    float uo = uRange.x + du * t, ui = uRange.x + du * t2;
    uvs[b] = Vector2(uo, vRange.y);
    uvs[b + 1] = Vector2(uo, vRange.x);
    uvs[b + 2] = Vector2(ui, vRange.y);
    uvs[b + 3] = Vector2(ui, vRange.x);
  }
  positions[count - 2] = positions[2];
  positions[count - 1] = positions[3];
  uvs[count - 2] = Vector2(uRange.y, vRange.y);
  uvs[count - 1] = Vector2(uRange.y, vRange.x);
  std::vector<int> indices;
  // The last step reaches the closing pair at 4n + 2 and 4n + 3, so no index has to wrap round to
  // the first corner.
  for (int o = 2; o <= 4 * n; o += 2) indices.insert(indices.end(), {3, 0, o + 2, o});
  for (int r = 5; r <= 4 * n + 3; r += 2) indices.insert(indices.end(), {4, r - 1, r, r - 2, r - 3});
  for (int t = 3; t <= 4 * n + 1; t += 2) indices.insert(indices.end(), {3, 1, t, t + 2});
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(Model::PrimitiveType::Polygons, std::move(indices));
  auto model = std::make_unique<Model>(name, positions, std::span<const Vector3>(), std::span<const Vector4>(), uvs,
                                       std::span<const Color32>(), lists);
  model->SharpenEdges();
  return model;
}
