// Plane-cut timings: a body part's default capsule, an octahedron sphere of about 10,000
// triangles, and (when CGAL is available) CGAL's clip of the same sphere on both sides of the
// same plane, mesh copies included, for a side-by-side ratio.
#include <benchmark/benchmark.h>

#include "engine/Log.h"
#include "mesh/Model.h"
#include "mesh/ModelGenerator.h"

#ifdef TW_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {
// d = 35 gives 8 · 35² = 9800 triangles.
constexpr int SphereDivision = 35;
const Plane TiltedPlane = Plane::FromNormalAndPoint(Vector3(0.3f, 1.0f, 0.2f), Vector3(0.02f, 0.1f, -0.03f));

std::unique_ptr<Model> BodyPartCapsule() {
  auto m = ModelGenerator::GenerateCapsule("part", {0, 1, 0}, 0.5f, 1.0f, 0.2f, 3, 1, {0, 1}, {0.05f, 0.95f});
  m->SharpenEdges();
  return m;
}

std::unique_ptr<Model> Sphere() {
  return ModelGenerator::GenerateOctahedoronBasedSphere("sphere", 0.5f, SphereDivision, {0, 1}, {0, 1});
}

void CutRepeatedly(benchmark::State& state, const Model& model) {
  // The cut's diagnostics (a sliver face's dump) are still built, but not printed, while timing.
  Log::SetPrintLevel(LogType::Warning);
  for (auto _ : state) {
    Model front("f"), back("b");
    model.Cut(front, back, TiltedPlane, 0.0f, 1, Vector2(0.5f, 1.0f), 0.0f);
    benchmark::DoNotOptimize(front.FaceCount() + back.FaceCount());
  }
  state.counters["faces"] = (double)model.FaceCount();
}

void BM_CutCapsule(benchmark::State& state) { CutRepeatedly(state, *BodyPartCapsule()); }
BENCHMARK(BM_CutCapsule)->Unit(benchmark::kMicrosecond);

void BM_CutSphere(benchmark::State& state) { CutRepeatedly(state, *Sphere()); }
BENCHMARK(BM_CutSphere)->Unit(benchmark::kMicrosecond);

#ifdef TW_HAVE_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

void BM_CgalClipSphere(benchmark::State& state) {
  auto model = Sphere();
  std::vector<Vector3> positions;
  std::vector<Model::PrimitiveList> lists;
  model->ToArrays(positions, nullptr, nullptr, nullptr, nullptr, lists);
  // The same closed surface: one CGAL vertex per distinct position.
  SurfaceMesh source;
  std::vector<SurfaceMesh::Vertex_index> byPosition;
  FlatHashMap<Vector3, SurfaceMesh::Vertex_index, Vector3ExactHash> unique;
  for (Vector3 p : positions) {
    auto [v, inserted] = unique.TryEmplace(p, SurfaceMesh::Vertex_index());
    if (inserted) *v = source.add_vertex(Kernel::Point_3(p.x, p.y, p.z));
    byPosition.push_back(*v);
  }
  const auto& idx = lists[0].Indices();
  for (size_t i = 0; i < idx.size(); i += 3)
    source.add_face(byPosition[(size_t)idx[i]], byPosition[(size_t)idx[i + 1]], byPosition[(size_t)idx[i + 2]]);
  Vector3 n = TiltedPlane.normal;
  float d = TiltedPlane.distance;
  // clip keeps the negative side: the back piece with the plane, the front one with its opposite.
  Kernel::Plane_3 backSide(n.x, n.y, n.z, d), frontSide(-n.x, -n.y, -n.z, -d);
  namespace PMP = CGAL::Polygon_mesh_processing;
  for (auto _ : state) {
    SurfaceMesh back = source, front = source;
    PMP::clip(back, backSide, CGAL::parameters::clip_volume(true));
    PMP::clip(front, frontSide, CGAL::parameters::clip_volume(true));
    benchmark::DoNotOptimize(back.number_of_faces() + front.number_of_faces());
  }
  state.counters["faces"] = (double)source.number_of_faces();
}
BENCHMARK(BM_CgalClipSphere)->Unit(benchmark::kMicrosecond);
#endif
}  // namespace

BENCHMARK_MAIN();
