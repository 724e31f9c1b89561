/*
 * Gives the corners and crossing points of one plane cut integer keys and stores signed distances
 * under them. Bind must come first: it numbers the source's corners, and CreateLerpVertex then
 * appends keys for new crossing points. Merge joins keys through the parent array, and SizeTables
 * allocates the pieces' tables once no more keys will be made. The cached tests compute a value on
 * the first request and return that same value until the next Reset.
 */
#include "mesh/CutData.h"

#include <cmath>
#include <limits>

#include "engine/Mathf.h"
#include "mesh/Model.h"

Vertex* CutData::CreateLerpVertex(Vertex* v0, Vertex* v1, float blend) {
  VertexPair key(v0, v1);
  if (Vertex** found = vertices.Find(key)) return *found;
  Vertex* v = vertexPool.New();
  v->SetIndex(sourceVertexCount + lerpVertexCount++);
  // Looked up by position values, not by vertex: two vertex pairs along the same edge get two
  // vertices but share one position, placed by the blend of the first call.
  PositionPair positionKey(v0->Position(), v1->Position());
  VertexPosition* position;
  if (VertexPosition** p = vertexPositions.Find(positionKey)) {
    position = *p;
  } else {
    Vector3 a = v0->Position(), b = v1->Position();
    position = positionPool.New(a + (b - a) * Mathf::Clamp01(blend));
    position->SetFirstVertex(v);
    vertexPositions.TryEmplace(positionKey, position);
    // Zero is stored rather than computed, because the rounded lerp could give a tiny nonzero
    // distance; a value already held for this point stays.
    signedDistances.TryEmplace(position->Value(), 0.0f);
    // A crossing point that comes out exactly at a corner near the plane, or at another crossing
    // point, is that point: the pieces get one position there.
    if (const int* corner = nearPlane.Find(position->Value())) {
      // With the corner's index, PositionKey returns the corner's key, so no interpolated key is
      // made.
      position->SetIndex(*corner);
    } else {
      auto [slot, inserted] = interpolatedKeys.TryEmplace(position->Value(), 0);
      if (inserted) *slot = NewInterpolatedKey(position);
      position->SetIndex(*slot);
    }
  }
  v->SetLerpExceptPosition(*v0, *v1, blend);
  v->SetPosition(position);
  vertices.TryEmplace(key, v);
  return v;
}

// The three arrays grow together, which keeps a key valid as an index into distances and parent.
// With 10 source positions, the third interpolated point gets key 12 and starts as its own parent.
int CutData::NewInterpolatedKey(VertexPosition* first) {
  int key = sourcePositionCount + (int)interpolated.size();
  interpolated.push_back(first);
  distances.push_back(0.0f);
  parent.push_back(key);
  return key;
}

// Raw pointers into the source's vertex and position arrays are kept, so those arrays must not be
// reallocated while this data is in use.
void CutData::Bind(const Model& source, const Plane& plane) {
  Reset();
  const auto& positions = source.VertexPositions();
  sourceVertexCount = (int)source.Vertices().size();
  sourcePositionCount = (int)positions.size();
  sourcePositions = positions.data();
  distances.resize(positions.size());
  parent.resize(positions.size());
  if (source.sharedPositionValues) {
    // Only moving positions in place makes two of them equal; they are one point to the cut.
    FlatHashMap<Vector3, int, Vector3ExactHash> first;
    first.Reserve(positions.size());
    remap.resize(positions.size());
    // TryEmplace returns the index stored first for a value, so positions valued A, B, A get the
    // keys 0, 1, 0.
    for (size_t i = 0; i < positions.size(); ++i) remap[i] = *first.TryEmplace(positions[i]->Value(), (int)i).first;
  }
  for (size_t i = 0; i < positions.size(); ++i) {
    parent[i] = (int)i;
    Vector3 p = positions[i]->Value();
    float s = plane.GetDistanceToPoint(p);
    distances[i] = s;
    // Only rounding can put a crossing point exactly onto a corner, and only onto one this near.
    float magnitude = std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + std::fabs(plane.distance);
    // Scales with the coordinates because rounding does: for p = (1, 2, 3) and a plane distance of
    // 4 the magnitude is 10 and the reach about 1.9e-5.
    float reach = 16.0f * std::numeric_limits<float>::epsilon() * magnitude;
    if (std::fabs(s) <= reach && (remap.empty() || remap[i] == (int)i)) nearPlane.TryEmplace(p, (int)i);
  }
  sourceVertices = source.Vertices().data();
  vertexDistances.resize(source.Vertices().size());
  // Needs distances and remap complete, since each vertex reads its distance through its position
  // key.
  RefreshSourceDistances();
  if (faceCopiesCapacity < source.faces.size()) {
    faceCopiesCapacity = source.faces.size();
    faceCopies = std::make_unique_for_overwrite<Face*[]>(faceCopiesCapacity);
  }
}

void CutData::RecordBigFaceEdges(const Face& srcFace, const Face& copy) {
  const HalfEdge* e = srcFace.FirstEdge();
  HalfEdge* c = copy.FirstEdge();
  for (int i = 0; i < srcFace.EdgeCount(); ++i, e = e->Next(), c = c->Next()) bigFaceEdgeCopies.Set(e, c);
}

HalfEdge* CutData::WholeCopyOf(const HalfEdge* srcEdge) {
  const Face& srcFace = *srcEdge->Face();
  if (srcFace.EdgeCount() > WalkedRing) {
    HalfEdge** found = bigFaceEdgeCopies.Find(srcEdge);
    return found ? *found : nullptr;
  }
  const HalfEdge* e = srcFace.FirstEdge();
  // Both rings are walked in step, which relies on the copy starting at the corner matching the
  // source's first edge and running the same way.
  HalfEdge* c = faceCopies[(size_t)srcFace.Index()]->FirstEdge();
  for (int i = 0; i < srcFace.EdgeCount(); ++i, e = e->Next(), c = c->Next())
    if (e == srcEdge) return c;
  return nullptr;
}

void CutData::Reset() {
  faceEdges.clear();
  faceVertices.clear();
  frontCutEdges.Clear();
  backCutEdges.Clear();
  edgeCrossValues.Recycle();
  pointInclusions.Recycle();
  vertices.Recycle();
  vertexPositions.Recycle();
  signedDistances.Recycle();
  faceSides.clear();
  bigFaceEdgeCopies.Recycle();
  crossings.clear();
  for (Piece* piece : {&front, &back}) {
    piece->vertexCopies.clear();
    piece->positionCopies.clear();
    piece->positionKeys.clear();
  }
  ringEdges.clear();
  ringX.clear();
  ringY.clear();
  ringZ.clear();
  loopPositions.clear();
  vertexPool.Clear();
  positionPool.Clear();
  sourceVertexCount = 0;
  sourcePositionCount = 0;
  lerpVertexCount = 0;
  sourcePositions = nullptr;
  sourceVertices = nullptr;
  vertexDistances.clear();
  interpolated.clear();
  distances.clear();
  parent.clear();
  remap.clear();
  nearPlane.Recycle();
  interpolatedKeys.Recycle();
}

namespace {
// The spare working data of this thread's cuts; empty while a lease has it.
thread_local std::unique_ptr<CutData> spareCutData;
}  // namespace

CutData::Lease::Lease() : data(std::move(spareCutData)) {
  // Bind resets what a previous cut left.
  if (!data) data = std::make_unique<CutData>();
}

// With nested leases the inner one ends first and its data becomes the spare; the outer one then
// finds the place taken, and its data is freed.
CutData::Lease::~Lease() {
  if (!spareCutData) spareCutData = std::move(data);
}

void CutData::RefreshSourceDistances() {
  for (size_t i = 0; i < vertexDistances.size(); ++i) vertexDistances[i] = Distance(sourceVertices[i]);
}

void CutData::SizeTables(const Model& frontModel, const Model& backModel) {
  for (auto [piece, model] : {std::pair{&front, &frontModel}, std::pair{&back, &backModel}}) {
    // Indexed by vertex key, so a vertex interpolated after this call would lie past the end.
    piece->vertexCopies.assign((size_t)(sourceVertexCount + lerpVertexCount), nullptr);
    piece->positionCopies.assign(distances.size(), nullptr);
    piece->positionKeys.assign(model->VertexPositions().size(), -1);
  }
}

float CutData::PieceDistance(const Piece& piece, const VertexPosition* p, const Plane& plane) const {
  size_t i = (size_t)p->Index();
  // A keyed position gets the stored distance, exactly 0 for a section point, where the plane
  // equation could leave a rounding residue.
  if (i < piece.positionKeys.size() && piece.positionKeys[i] >= 0) return distances[(size_t)piece.positionKeys[i]];
  return plane.GetDistanceToPoint(p->Value());
}

bool CutData::Merge(int a, int b) {
  a = Find(a);
  b = Find(b);
  if (a == b || (a < sourcePositionCount && b < sourcePositionCount)) return false;
  // The lower key becomes the root, and source keys are the lowest. With 10 source positions,
  // Merge(12, 3) sets parent[12] to 3; Merge(12, 5) then compares roots 3 and 5, both source
  // corners, and returns false.
  if (b < a) std::swap(a, b);
  parent[(size_t)b] = a;
  return true;
}

// The plane is not part of the cache key, so calls between two resets must all pass the same one.
float CutData::GetSignedDistance(const HalfEdge* e, const Plane& plane) {
  Vector3 p = e->BeginPosition();
  auto [value, inserted] = signedDistances.TryEmplace(p, 0.0f);
  if (inserted) *value = plane.GetDistanceToPoint(p);
  return *value;
}

float CutData::GetCrossValue(Vector3 normal, Vector3 p0, Vector3 p1, Vector3 p2) {
  auto [value, inserted] = edgeCrossValues.TryEmplace(EdgeRun{normal, p0, p1, p2}, 0.0f);
  if (inserted) *value = Vector3::Dot(normal, Vector3::Cross(p1 - p0, p2 - p1));
  return *value;
}

bool CutData::IsInFrontOfEdge(Vector3 point, Vector3 edgeBegin, Vector3 edgeEnd, Vector3 normal) {
  auto [value, inserted] = pointInclusions.TryEmplace(PointinclusionKey{point, edgeBegin, edgeEnd, normal}, false);
  if (inserted) *value = EdgeSideTest(point, edgeBegin, edgeEnd, normal);
  return *value;
}

// The cross product points to the left of the edge seen against the normal. For normal (0, 0, 1)
// and an edge from the origin to (1, 0, 0) it is (0, 1, 0), so (0, 2, 0) passes and (0, -1, 0)
// fails.
bool CutData::EdgeSideTest(Vector3 point, Vector3 edgeBegin, Vector3 edgeEnd, Vector3 faceNormal) {
  return Vector3::Dot(point - edgeBegin, Vector3::Cross(faceNormal, edgeEnd - edgeBegin)) >= 0.0f;
}
