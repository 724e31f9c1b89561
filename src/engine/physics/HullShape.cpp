#include "engine/physics/HullShape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


#if defined(__SSE2__)
namespace {
// The farthest so far of one lane's points and the index of the first that reached it.
struct Lanes {
  __m128 best = _mm_set1_ps(-BT_LARGE_FLOAT);
  __m128i index = _mm_set1_epi32(-1);

  void Take(const float* block, __m128 dx, __m128 dy, __m128 dz, __m128i at) {
    // (x·dx + y·dy) + z·dz, as btVector3::dot adds them.
    __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(block), dx), _mm_mul_ps(_mm_loadu_ps(block + 4), dy)),
                            _mm_mul_ps(_mm_loadu_ps(block + 8), dz));
    __m128i better = _mm_castps_si128(_mm_cmpgt_ps(dot, best));
    best = _mm_max_ps(dot, best);
    index = _mm_or_si128(_mm_and_si128(better, at), _mm_andnot_si128(better, index));
  }
  // Lane by lane, the farther of this and `o`, the lower index where they are equally far.
  void Merge(__m128 oBest, __m128i oIndex) {
    __m128i take = _mm_or_si128(_mm_castps_si128(_mm_cmpgt_ps(oBest, best)),
                                _mm_and_si128(_mm_castps_si128(_mm_cmpeq_ps(oBest, best)), _mm_cmplt_epi32(oIndex, index)));
    best = _mm_max_ps(oBest, best);
    index = _mm_or_si128(_mm_and_si128(take, oIndex), _mm_andnot_si128(take, index));
  }
};
}  // namespace
#endif

HullShape::HullShape() { m_shapeType = kShapeType; }

void HullShape::Prepare() {
  int n = getNumPoints();
  int padded = (n + 7) / 8 * 8;
  blocks.assign((size_t)padded * 3, 0);
  const btVector3* p = getUnscaledPoints();
  for (int i = 0; i < padded; ++i) {
    const btVector3& q = p[i < n ? i : 0];
    float* block = &blocks[(size_t)(i / 4 * 12 + i % 4)];
    block[0] = q.x();
    block[4] = q.y();
    block[8] = q.z();
  }
}

btVector3 HullShape::localGetSupportingVertexWithoutMargin(const btVector3& direction) const {
#if !defined(__SSE2__)
  // Without SSE2 (the browser and ARM builds), Bullet's own loop.
  return btConvexHullShape::localGetSupportingVertexWithoutMargin(direction);
#else
  if (getNumPoints() == 0 || blocks.empty()) return btVector3(0, 0, 0);
  // As Bullet: the direction scaled, the dot products against the unscaled points.
  btVector3 d = direction * getLocalScaling();
  __m128 dx = _mm_set1_ps(d.x()), dy = _mm_set1_ps(d.y()), dz = _mm_set1_ps(d.z());
  // Two sets of lanes, so that the two chains of comparisons overlap.
  Lanes a, b;
  __m128i at = _mm_set_epi32(3, 2, 1, 0);
  const __m128i four = _mm_set1_epi32(4), eight = _mm_set1_epi32(8);
  const float* block = blocks.data();
  const float* end = block + blocks.size();
  for (; block < end; block += 24) {
    a.Take(block, dx, dy, dz, at);
    b.Take(block + 12, dx, dy, dz, _mm_add_epi32(at, four));
    at = _mm_add_epi32(at, eight);
  }
  // Each lane holds the first of its own points to reach its farthest, so the first point of the
  // farthest overall is the lowest index among the lanes that reach the maximum.
  a.Merge(b.best, b.index);
  a.Merge(_mm_shuffle_ps(a.best, a.best, _MM_SHUFFLE(1, 0, 3, 2)), _mm_shuffle_epi32(a.index, _MM_SHUFFLE(1, 0, 3, 2)));
  a.Merge(_mm_shuffle_ps(a.best, a.best, _MM_SHUFFLE(2, 3, 0, 1)), _mm_shuffle_epi32(a.index, _MM_SHUFFLE(2, 3, 0, 1)));
  int found = _mm_cvtsi128_si32(a.index);
  if (found < 0) found = 0;
  return getUnscaledPoints()[found] * getLocalScaling();
#endif
}
