/*
 * Builds box, sphere and plane meshes on the CPU. Each shape adds vertices to a Builder, gets
 * their numbers back, and passes those numbers to Triangle with a direction that points out of the
 * surface. Triangle fixes the winding, so the shapes need not care about corner order. Finish then
 * turns the lists into a Mesh.
 */
#include "engine/render/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
struct Builder {
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uv;
  std::vector<int> indices;

  int Add(Vector3 p, Vector3 n, Vector2 t) {
    positions.push_back(p);
    normals.push_back(n);
    uv.push_back(t);
    return (int)positions.size() - 1;
  }
  // Orders the corners so that the triangle faces `outward` (clockwise seen from there).
  void Triangle(int a, int b, int c, Vector3 outward) {
    // For the plane, corners a, a + 1 and a + row + 1 give a cross product along -y, against the
    // up vector, so the last two are swapped.
    Vector3 n = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
    if (Vector3::Dot(n, outward) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  // Call it once and last, since it moves the vertex lists out of the builder.
  std::shared_ptr<Mesh> Finish(const char* name) {
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUv(std::move(uv));
    mesh->SetTriangles(std::span<const int>(indices), 0);
    mesh->RecalculateBounds();
    return mesh;
  }
};
}  // namespace

std::shared_ptr<Mesh> PrimitiveMeshes::Box(Vector3 size) {
  Builder b;
  Vector3 h = size * 0.5f;
  const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
  for (int a = 0; a < 3; ++a)
    for (float sign : {1.0f, -1.0f}) {
      // The other two axes follow in cyclic order, so x takes y and z, and y takes z and x.
      Vector3 n = axes[a] * sign, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      Vector3 center = Vector3::Scale(n, h);
      Vector3 hu = Vector3::Scale(u, h), hv = Vector3::Scale(v, h);
      int i0 = b.Add(center - hu - hv, n, {0, 0});
      int i1 = b.Add(center + hu - hv, n, {1, 0});
      int i2 = b.Add(center + hu + hv, n, {1, 1});
      int i3 = b.Add(center - hu + hv, n, {0, 1});
      b.Triangle(i0, i1, i2, n);
      b.Triangle(i0, i2, i3, n);
    }
  return b.Finish("Box");
}

std::shared_ptr<Mesh> PrimitiveMeshes::Sphere(float radius, int longitudes, int latitudes) {
  longitudes = std::max(longitudes, 3);
  latitudes = std::max(latitudes, 2);
  Builder b;
  for (int j = 0; j <= latitudes; ++j) {
    float v = (float)j / (float)latitudes, theta = v * Mathf::PI;  // from the bottom pole up
    // One vertex more than there are quads: the seam is stored twice, with u = 0 and u = 1. The
    // default 24 x 16 sphere has 25 * 17 = 425 vertices.
    for (int i = 0; i <= longitudes; ++i) {
      float u = (float)i / (float)longitudes, phi = u * 2.0f * Mathf::PI;
      Vector3 n(-std::sin(theta) * std::cos(phi), -std::cos(theta), -std::sin(theta) * std::sin(phi));
      b.Add(n * radius, n, {u, v});
    }
  }
  int row = longitudes + 1;
  for (int j = 0; j < latitudes; ++j)
    for (int i = 0; i < longitudes; ++i) {
      int a = j * row + i, c = a + row;
      // The sphere is centred on the origin, so the mean of the quad's corners points outward.
      Vector3 mid = (b.positions[a] + b.positions[a + 1] + b.positions[c] + b.positions[c + 1]) * 0.25f;
      // The pole rows have one degenerate triangle each; leave it out.
      if (j > 0) b.Triangle(a, a + 1, c + 1, mid);
      if (j < latitudes - 1) b.Triangle(a, c + 1, c, mid);
    }
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> PrimitiveMeshes::Plane(float size, int cells) {
  cells = std::max(cells, 1);
  Builder b;
  float step = size / (float)cells, origin = -size * 0.5f;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.Add({origin + x * step, 0, origin + z * step}, Vector3::up(), {(float)x, (float)z});
  int row = cells + 1;
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // With 4 cells, row is 5 and cell x = 1, z = 2 starts at vertex 11.
      int a = z * row + x;
      b.Triangle(a, a + 1, a + row + 1, Vector3::up());
      b.Triangle(a, a + row + 1, a + row, Vector3::up());
    }
  return b.Finish("Plane");
}
