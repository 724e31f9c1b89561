/*
 * Stores and validates mesh data and derives normals, tangents and bounds from it. Positions come
 * first, because attributes and triangle indices are checked against the current vertex count.
 * Setters check their input before storing it, and each change ends in Touch(), which raises the
 * version the renderer watches. Derived data is not refreshed automatically: after moving
 * vertices, recalculate normals before tangents, which read them, and recalculate the bounds.
 */
#include "engine/Mesh.h"

#include <stdexcept>
#include <utility>

Mesh::Mesh(std::string name_) : name(std::move(name_)) {}

void Mesh::SetName(std::string value) {
  name = std::move(value);
  Touch();
}

void Mesh::SetVertices(std::vector<Vector3> values) {
  // With an equal count the old indices stay valid, so attributes and triangles are kept and only
  // positions change.
  if (values.size() != vertices.size()) {
    normals.clear();
    tangents.clear();
    uv.clear();
    colors.clear();
    for (auto& s : subMeshes) s.clear();
  }
  vertices = std::move(values);
  Touch();
}

template <class T>
void Mesh::SetAttribute(std::vector<T>& target, std::vector<T> values) {
  // An empty list is accepted as a way to remove the attribute. Throwing before the move leaves
  // the old data and version untouched.
  if (!values.empty() && values.size() != vertices.size())
    throw std::invalid_argument("Mesh: attribute count does not match the vertex count");
  target = std::move(values);
  Touch();
}

void Mesh::SetNormals(std::vector<Vector3> values) { SetAttribute(normals, std::move(values)); }
void Mesh::SetTangents(std::vector<Vector4> values) { SetAttribute(tangents, std::move(values)); }
void Mesh::SetUv(std::vector<Vector2> values) { SetAttribute(uv, std::move(values)); }
void Mesh::SetColors(std::vector<Color32> values) { SetAttribute(colors, std::move(values)); }

void Mesh::SetSubMeshCount(int count) {
  if (count < 0) throw std::out_of_range("Mesh: negative sub-mesh count");
  subMeshes.resize((size_t)count);
  Touch();
}

void Mesh::SetTriangles(std::span<const int> indices, int subMesh) {
  std::vector<uint16_t> narrow;
  narrow.reserve(indices.size());
  for (int i : indices) {
    // Checked before the cast, since 65536 would otherwise wrap to 0 and pass as a valid vertex.
    // The overload called below compares with the actual vertex count.
    if (i < 0 || i > 0xFFFF) throw std::out_of_range("Mesh: triangle index out of range");
    narrow.push_back((uint16_t)i);
  }
  SetTriangles(std::span<const uint16_t>(narrow), subMesh);
}

void Mesh::SetTriangles(std::span<const uint16_t> indices, int subMesh) {
  if (subMesh < 0) throw std::out_of_range("Mesh: negative sub-mesh index");
  if (indices.size() % 3 != 0) throw std::invalid_argument("Mesh: index count is not a multiple of three");
  for (uint16_t i : indices)
    if (i >= vertices.size()) throw std::out_of_range("Mesh: triangle index out of range");
  // Grows only after all checks have passed. Setting sub-mesh 2 on a mesh with one sub-mesh makes
  // three, with number 1 left empty.
  if ((size_t)subMesh >= subMeshes.size()) subMeshes.resize((size_t)subMesh + 1);
  subMeshes[(size_t)subMesh].assign(indices.begin(), indices.end());
  Touch();
}

const std::vector<uint16_t>& Mesh::GetTriangles(int subMesh) const {
  if (subMesh < 0 || (size_t)subMesh >= subMeshes.size()) throw std::out_of_range("Mesh: sub-mesh index out of range");
  return subMeshes[(size_t)subMesh];
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  tangents.clear();
  uv.clear();
  colors.clear();
  subMeshes.clear();
  boundsCenter = boundsSize = Vector3::zero();
  Touch();
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> sums(vertices.size());
  for (const auto& s : subMeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      Vector3 p0 = vertices[s[i]], p1 = vertices[s[i + 1]], p2 = vertices[s[i + 2]];
      // Left unnormalized on purpose of the sum: its length is twice the triangle's area, so
      // larger triangles weigh more. Indices need no check here, as SetTriangles verified them and
      // a changed vertex count clears them.
      Vector3 n = Vector3::Cross(p1 - p0, p2 - p0);
      sums[s[i]] += n;
      sums[s[i + 1]] += n;
      sums[s[i + 2]] += n;
    }
  for (auto& n : sums) n = n.Normalized();
  normals = std::move(sums);
  Touch();
}

void Mesh::RecalculateTangents() {
  size_t n = vertices.size();
  std::vector<Vector3> tan(n), bitan(n);
  if (uv.size() == n) {
    for (const auto& s : subMeshes)
      for (size_t i = 0; i + 2 < s.size(); i += 3) {
        uint16_t a = s[i], b = s[i + 1], c = s[i + 2];
        Vector3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
        Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
        // Solves e1 = d1.x * T + d1.y * B and e2 = d2.x * T + d2.y * B for the directions T and B
        // in which U and V grow. With e1 = (2, 0, 0), d1 = (1, 0), e2 = (0, 2, 0) and d2 = (0, 1),
        // det is 1, T is (2, 0, 0) and B is (0, 2, 0).
        float det = d1.x * d2.y - d2.x * d1.y;
        // A triangle without UV extent says nothing about the texture direction.
        if (std::fabs(det) < 1e-12f) continue;
        float r = 1.0f / det;
        Vector3 t = (e1 * d2.y - e2 * d1.y) * r;
        Vector3 bt = (e2 * d1.x - e1 * d2.x) * r;
        for (uint16_t k : {a, b, c}) {
          tan[k] += t;
          bitan[k] += bt;
        }
      }
  }
  std::vector<Vector4> result(n);
  for (size_t i = 0; i < n; ++i) {
    Vector3 normal = normals.size() == n ? normals[i] : Vector3::zero();
    // Removes the part of the tangent along the normal, which leaves it perpendicular provided the
    // normal has unit length.
    Vector3 t = (tan[i] - normal * Vector3::Dot(normal, tan[i])).Normalized();
    if (t == Vector3::zero()) {
      // No usable UV gradient: any direction across the normal keeps the shading defined.
      Vector3 helper = std::fabs(normal.x) < 0.9f ? Vector3::right() : Vector3::up();
      // The helper axis is chosen by normal.x so that it is never nearly parallel to a unit
      // normal. A zero normal still gives a zero cross product, hence the fixed axis below.
      t = Vector3::Cross(helper, normal).Normalized();
      if (t == Vector3::zero()) t = Vector3::right();
    }
    // Records only whether the accumulated V direction opposes Cross(normal, t); a zero dot
    // product, as without UVs, counts as 1.
    float w = Vector3::Dot(Vector3::Cross(normal, t), bitan[i]) < 0.0f ? -1.0f : 1.0f;
    result[i] = Vector4(t, w);
  }
  tangents = std::move(result);
  Touch();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsCenter = boundsSize = Vector3::zero();
  } else {
    // Starting from a real vertex keeps the origin out of the box: x values from 2 to 6 give
    // centre 4 and size 4.
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const auto& v : vertices) {
      lo = Vector3::Min(lo, v);
      hi = Vector3::Max(hi, v);
    }
    boundsCenter = (lo + hi) * 0.5f;
    boundsSize = hi - lo;
  }
  Touch();
}
