// Speed of the numerics that the level asks every physics step: the course's nearest-point and direction-field
// queries, and the ground noise that the course mesh samples per vertex.
#include <benchmark/benchmark.h>

#include <vector>

#include "math/NaturalCubicSpline.h"
#include "math/PerlinNoise.h"
#include "math/Random32.h"

namespace {
// A course like a level's: 30 control points 10 to 60 units apart (about 1 km), times by distance.
NaturalCubicSpline MakeCourse() {
  Random32 random(2024);
  std::vector<Vector3> points;
  Vector3 p;
  for (int i = 0; i < 30; ++i) {
    points.push_back(p);
    p += Vector3(random.Range(-20.0f, 20.0f), random.Range(-4.0f, 4.0f), random.Range(10.0f, 60.0f));
  }
  return NaturalCubicSpline(points, SplineUtility::GenerateTimeArrayByDistance(points, 1));
}

// Positions of a walker on the road: along the whole course, up to 40 units off the centre line.
struct Query {
  Vector3 point;
  float t;
};
std::vector<Query> MakeQueries(const NaturalCubicSpline& course) {
  Random32 random(7);
  std::vector<Query> queries;
  for (int i = 0; i < 1024; ++i) {
    float t = random.Range(0.0f, course.EndTime());
    Vector3 offset(random.Range(-40.0f, 40.0f), random.Range(0.0f, 4.0f), random.Range(-2.0f, 2.0f));
    queries.push_back({course.Evaluate(t) + offset, t});
  }
  return queries;
}

void FindNearest(benchmark::State& state) {
  NaturalCubicSpline course = MakeCourse();
  std::vector<Query> queries = MakeQueries(course);
  int iteration = static_cast<int>(state.range(0));
  size_t i = 0;
  for (auto _ : state) {
    float t;
    benchmark::DoNotOptimize(course.FindNearest(t, queries[i++ & 1023].point, iteration));
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(FindNearest)->Arg(64)->Arg(128);

void CalcDerivativeField(benchmark::State& state) {
  NaturalCubicSpline course = MakeCourse();
  std::vector<Query> queries = MakeQueries(course);
  int iteration = static_cast<int>(state.range(0));
  size_t i = 0;
  for (auto _ : state) {
    const Query& q = queries[i++ & 1023];
    benchmark::DoNotOptimize(course.CalcDerivativeField(q.point, q.t, iteration));
  }
}
BENCHMARK(CalcDerivativeField)->Arg(64)->Arg(128);

void SplineEvaluate(benchmark::State& state) {
  NaturalCubicSpline course = MakeCourse();
  std::vector<Query> queries = MakeQueries(course);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(course.Evaluate(queries[i++ & 1023].t));
}
BENCHMARK(SplineEvaluate);

void PerlinGetValue(benchmark::State& state) {
  Random32 random(3);
  PerlinNoise noise(0.5f, static_cast<int>(state.range(0)), 16, 512,
                    [&](float lo, float hi) { return random.Range(lo, hi); });
  float x = -64.0f, z = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(noise.GetValue(x, z));
    x += 1.0f;
    if (x > 64.0f) x = -64.0f, z += 1.0f;
  }
}
BENCHMARK(PerlinGetValue)->Arg(48);
}  // namespace

BENCHMARK_MAIN();
