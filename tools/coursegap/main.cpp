// Course gap: builds the campaign's courses and prints, per level, how far the coarse surface that
// loose obstacles roll on lies from the drawn mesh, measured straight up at every drawn vertex
// (above: an obstacle resting there floats by that much; below: it sinks in), beside the
// triangle counts of both surfaces.
//
//   coursegap [--levels A-B]   (level numbers of Levels/Campaign/LevelNN, 1-40 by default)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/physics/TriangleMeshCollider.h"
#include "game/terrain/RouteTerrain.h"

namespace {
// Side of the squares the coarse triangles are filed under, seen from above.
constexpr float kCell = 2;

struct Triangle {
  Vector3 a, b, c;
  // Height of the triangle straight above or below (x, z), when its shadow holds that point.
  bool HeightAt(float x, float z, float& y) const {
    float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    if (std::fabs(d) < 1e-9f) return false;
    float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
    float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
    float w = 1 - u - v;
    constexpr float e = -1e-4f;
    if (u < e || v < e || w < e) return false;
    y = u * a.y + v * b.y + w * c.y;
    return true;
  }
};

long long Key(int i, int j) { return (long long)i * 1000003LL + j; }

struct Gap {
  float above = 0, below = 0, meanAbs = 0;
  int vertices = 0, missed = 0;
};

Gap Measure(const std::vector<Vector3>& p, const std::vector<int>& fine, const std::vector<int>& coarse) {
  std::vector<Triangle> triangles;
  std::unordered_map<long long, std::vector<int>> cells;
  for (size_t t = 0; t + 2 < coarse.size(); t += 3) {
    Triangle tri{p[coarse[t]], p[coarse[t + 1]], p[coarse[t + 2]]};
    float x0 = std::min({tri.a.x, tri.b.x, tri.c.x}), x1 = std::max({tri.a.x, tri.b.x, tri.c.x});
    float z0 = std::min({tri.a.z, tri.b.z, tri.c.z}), z1 = std::max({tri.a.z, tri.b.z, tri.c.z});
    for (int i = (int)std::floor(x0 / kCell); i <= (int)std::floor(x1 / kCell); ++i)
      for (int j = (int)std::floor(z0 / kCell); j <= (int)std::floor(z1 / kCell); ++j)
        cells[Key(i, j)].push_back((int)triangles.size());
    triangles.push_back(tri);
  }
  std::vector<bool> used(p.size(), false);
  for (int i : fine) used[i] = true;
  Gap g;
  double sum = 0;
  for (size_t v = 0; v < p.size(); ++v) {
    if (!used[v]) continue;
    const Vector3& q = p[v];
    auto it = cells.find(Key((int)std::floor(q.x / kCell), (int)std::floor(q.z / kCell)));
    // Where the road passes over itself, the nearest surface above or below is the one meant.
    float best = INFINITY;
    if (it != cells.end())
      for (int t : it->second) {
        float y;
        if (triangles[t].HeightAt(q.x, q.z, y) && std::fabs(y - q.y) < std::fabs(best)) best = y - q.y;
      }
    if (!std::isfinite(best)) {
      ++g.missed;
      continue;
    }
    ++g.vertices;
    g.above = std::max(g.above, best);
    g.below = std::min(g.below, best);
    sum += std::fabs(best);
  }
  g.meanAbs = g.vertices ? (float)(sum / g.vertices) : 0;
  return g;
}
}  // namespace

int main(int argc, char** argv) {
  int first = 1, last = 40;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--levels") && i + 1 < argc && std::sscanf(argv[i + 1], "%d-%d", &first, &last) >= 1) {
      if (!std::strchr(argv[++i], '-')) last = first;
    } else {
      std::fputs("usage: coursegap [--levels A-B]\n", stderr);
      return 2;
    }
  }
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  std::printf("level  fine_tris  coarse_tris  above_max  below_max  mean_abs  vertices  missed\n");
  float worstAbove = 0, worstBelow = 0;
  for (int n = first; n <= last; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "Levels/Campaign/Level%02d", n);
    auto tpl = Resources::LoadTemplate(name);
    Node root{"CourseGap"};
    Node* node = Instantiate(*tpl, &root);
    RouteTerrain* terrain = node->GetComponentInChildren<RouteTerrain>();
    if (!terrain || !terrain->collider) continue;
    terrain->ManualStart(false);
    const TriangleMeshCollider& c = *terrain->collider;
    Matrix4x4 m = c.GetNode()->LocalToWorldMatrix();
    std::vector<Vector3> world;
    for (const Vector3& p : c.Positions()) world.push_back(m.MultiplyPoint3x4(p));
    Gap g = Measure(world, c.Indices(), c.CoarseIndices());
    worstAbove = std::max(worstAbove, g.above);
    worstBelow = std::min(worstBelow, g.below);
    std::printf("%5d  %9zu  %11zu  %9.4f  %9.4f  %8.4f  %8d  %6d\n", n, c.Indices().size() / 3,
                c.CoarseIndices().size() / 3, g.above, g.below, g.meanAbs, g.vertices, g.missed);
  }
  std::printf("worst: %.4f above, %.4f below\n", worstAbove, worstBelow);
}
