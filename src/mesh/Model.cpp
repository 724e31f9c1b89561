/*
 * Builds a half-edge model from vertex arrays and index lists, then measures, checks, edits and
 * exports it. Initialize makes one vertex per input position, shares a VertexPosition between
 * equal values, and sends each polygon through AddPolygon. CloseFace then pairs its edges through
 * openEdges, a table keyed by the two end positions. AddCopy builds faces from existing ones by
 * the same edge pairing, using vertexDic to copy each source vertex once. Export goes through
 * ToArrays, which relies on a vertex's index being its place in the vertex list.
 */
#include "mesh/Model.h"

#include <limits>
#include <random>
#include <stdexcept>

#include "engine/Log.h"
#include "mesh/MeshText.h"

Model::Model(std::string name_) : name(std::move(name_)) {}

Model::Model(std::string name_, const Mesh& mesh) : name(std::move(name_)) {
  std::vector<PrimitiveList> lists;
  for (int i = 0; i < mesh.SubMeshCount(); ++i) {
    const auto& tris = mesh.GetTriangles(i);
    // One list per submesh, so the submesh number becomes the faces' primitive list index, and
    // FillMeshIndices turns it back into a submesh number.
    lists.emplace_back(PrimitiveType::Triangles, std::vector<int>(tris.begin(), tris.end()));
  }
  Initialize(mesh.Vertices(), mesh.Normals(), mesh.Tangents(), mesh.Uv(), mesh.Colors(), lists);
}

Model::Model(std::string name_, std::span<const Vector3> vertices_, std::span<const Vector3> normals,
             std::span<const Vector4> tangents, std::span<const Vector2> uvs, std::span<const Color32> colors,
             const std::vector<PrimitiveList>& primitiveLists)
    : name(std::move(name_)) {
  Initialize(vertices_, normals, tangents, uvs, colors, primitiveLists);
}

Vertex* Model::NewVertex() {
  Vertex* v = vertexPool.New();
  // The index is read before the push, so it equals the slot the vertex is about to take.
  v->SetIndex((int)vertices.size());
  vertices.push_back(v);
  return v;
}

void Model::Initialize(std::span<const Vector3> positions, std::span<const Vector3> normals,
                       std::span<const Vector4> tangents, std::span<const Vector2> uvs,
                       std::span<const Color32> colors, const std::vector<PrimitiveList>& primitiveLists) {
  size_t n = positions.size();
  // A short attribute list cannot be matched to the positions, so it is ignored as a whole.
  bool hasNormals = normals.size() >= n, hasTangents = tangents.size() >= n, hasUvs = uvs.size() >= n,
       hasColors = colors.size() >= n;
  vertices.reserve(n);
  vertexPool.Reserve(n);
  positionPool.Reserve(n);
  vertexPositions.Reserve(n);
  // Every index is at most one corner, a third of a face: one chunk each, which keeps the slot
  // lookups of a later cut short.
  size_t indexCount = 0;
  for (const auto& list : primitiveLists) indexCount += list.Indices().size();
  edgePool.Reserve(indexCount);
  facePool.Reserve(indexCount / 3);
  for (size_t i = 0; i < n; ++i) {
    Vertex* v = NewVertex();
    if (hasNormals) v->SetNormal(normals[i]);
    if (hasTangents) v->SetTangent(tangents[i]);
    if (hasUvs) v->SetUv(uvs[i]);
    if (hasColors) v->SetColor(colors[i]);
    // Vertices stay separate while equal positions are merged: a cube given as 24 vertices ends up
    // with 8 positions.
    GetOrCreateVertexPositionCopy(positions[i], v);
  }
  for (size_t listIndex = 0; listIndex < primitiveLists.size(); ++listIndex) {
    const auto& list = primitiveLists[listIndex];
    std::span<const int> idx = list.Indices();
    switch (list.Type()) {
      case PrimitiveType::Triangles:
        // An incomplete group at the end is dropped, so 7 indices give two triangles.
        for (size_t i = 0; i + 3 <= idx.size(); i += 3) AddPolygon((int)listIndex, idx.subspan(i, 3));
        break;
      case PrimitiveType::Quads:
        for (size_t i = 0; i + 4 <= idx.size(); i += 4) AddPolygon((int)listIndex, idx.subspan(i, 4));
        break;
      case PrimitiveType::Polygons:
        for (size_t i = 0; i < idx.size();) {
          int count = idx[i];
          // The list is a count followed by that many corners, repeated. For {3, 0, 1, 2} the
          // count 3 equals the 3 entries left and passes. Negative counts are caught before the
          // cast, and i < idx.size() keeps the subtraction from wrapping.
          if (count < 0 || (size_t)count > idx.size() - i - 1)
            throw std::out_of_range("Model: polygon corner count runs past the index list");
          AddPolygon((int)listIndex, idx.subspan(i + 1, (size_t)count));
          i += 1 + (size_t)count;
        }
        break;
    }
  }
  // A concave face is only reported, together with a full dump; the model is still built.
  if (!IsAllFaceConvex()) {
    Log::Warning("Not Convex");
    Log::Info(Dump());
  }
}

void Model::AddPolygon(int primitiveListIndex, std::span<const int> corners) {
  // All corners are checked before the face is created, so a bad index does not leave a half-built
  // face behind.
  for (int i : corners)
    if (i < 0 || (size_t)i >= vertices.size()) throw std::out_of_range("Model: vertex index out of range");
  Face* f = CreateEmptyFace(primitiveListIndex);
  for (int i : corners) f->AddEdge(vertices[(size_t)i]);
  f->CalcNormal();
  // Pairing has to wait for the complete ring: an edge ends where the next one begins, so its end
  // position can change while corners are still being added.
  CloseFace(f);
}

// ---- export ----

void Model::ToArrays(std::vector<Vector3>& verticesOut, std::vector<Vector3>* normalsOut,
                     std::vector<Vector4>* tangentsOut, std::vector<Vector2>* uvsOut, std::vector<Color32>* colorsOut,
                     std::vector<PrimitiveList>& primitiveListsOut) const {
  verticesOut.clear();
  if (normalsOut) normalsOut->clear();
  if (tangentsOut) tangentsOut->clear();
  if (uvsOut) uvsOut->clear();
  if (colorsOut) colorsOut->clear();
  // A vertex's index is its place in `vertices`, which is the exported order.
  verticesOut.reserve(vertices.size());
  for (const Vertex* v : vertices) {
    verticesOut.push_back(v->Position());
    if (normalsOut) normalsOut->push_back(v->Normal());
    if (tangentsOut) tangentsOut->push_back(v->Tangent());
    if (uvsOut) uvsOut->push_back(v->Uv());
    if (colorsOut) colorsOut->push_back(v->Color());
  }
  std::vector<std::vector<int>> lists;
  for (const Face* f : faces) {
    // Grows to the highest list index seen, leaving empty lists for unused lower ones so that
    // numbering is kept. If the only faces have index 2, three lists come out, the first two
    // empty.
    if ((size_t)f->PrimitiveListIndex() >= lists.size()) lists.resize((size_t)f->PrimitiveListIndex() + 1);
    auto& out = lists[(size_t)f->PrimitiveListIndex()];
    const HalfEdge* e = f->FirstEdge();
    int c0 = e->Begin()->Index();
    e = e->Next();
    int previous = e->Begin()->Index();
    // Emits a fan around the first corner: a quad c0 c1 c2 c3 becomes (c0, c1, c2) and (c0, c2,
    // c3). A face with fewer than three edges adds nothing.
    for (int i = 2; i < f->EdgeCount(); ++i) {
      e = e->Next();
      int current = e->Begin()->Index();
      out.insert(out.end(), {c0, previous, current});
      previous = current;
    }
  }
  primitiveListsOut.clear();
  for (auto& l : lists) primitiveListsOut.emplace_back(PrimitiveType::Triangles, std::move(l));
}

// Shared body of the export variants. The callback receives the tangents and UVs and decides which
// of them reach the mesh; arrays it does not use are discarded with its parameters.
template <class Fill>
void Model::FillMesh(Mesh& mesh, Fill fill) const {
  std::vector<Vector3> positions, normals;
  std::vector<Vector4> tangents;
  std::vector<Vector2> uvs;
  std::vector<PrimitiveList> lists;
  ToArrays(positions, &normals, &tangents, &uvs, nullptr, lists);
  mesh.Clear();
  mesh.SetVertices(std::move(positions));
  mesh.SetNormals(std::move(normals));
  fill(std::move(tangents), std::move(uvs));
  FillMeshIndices(mesh, lists);
}

void Model::FillMeshPN(Mesh& mesh) const {
  FillMesh(mesh, [](std::vector<Vector4>, std::vector<Vector2>) {});
}

void Model::FillMeshPNT(Mesh& mesh) const {
  FillMesh(mesh, [&mesh](std::vector<Vector4>, std::vector<Vector2> uvs) { mesh.SetUv(std::move(uvs)); });
}

void Model::FillMeshPNTT(Mesh& mesh) const {
  FillMesh(mesh, [&mesh](std::vector<Vector4> tangents, std::vector<Vector2> uvs) {
    mesh.SetTangents(std::move(tangents));
    mesh.SetUv(std::move(uvs));
  });
}

void Model::FillMeshIndices(Mesh& mesh, const std::vector<PrimitiveList>& primitiveLists) {
  // The submesh count is set before the lists are assigned, since each list is stored under its
  // own position as submesh number.
  mesh.SetSubMeshCount((int)primitiveLists.size());
  for (size_t i = 0; i < primitiveLists.size(); ++i) mesh.SetTriangles(std::span<const int>(primitiveLists[i].Indices()), (int)i);
}

// ---- queries ----

float Model::CalcSurfaceArea() const {
  float area = 0;
  for (const Face* f : faces) area += f->CalcSurfaceArea();
  return area;
}

// Sums the signed volumes of the tetrahedra that join the origin to each fan triangle. The triple
// product is six times such a volume, hence the division at the end: (1,0,0), (0,1,0), (0,0,1)
// adds 1, which is 1/6. The total is the enclosed volume only for a closed, consistently wound
// surface, and its sign follows the winding. Doubles limit the rounding loss when large terms
// cancel.
float Model::CalcVolume() const {
  double volume = 0;
  for (const Face* f : faces) {
    const HalfEdge* e = f->FirstEdge();
    if (!e) continue;
    Vector3 p0 = e->BeginPosition();
    for (int i = 2; i < f->EdgeCount(); ++i) {
      e = e->Next();
      Vector3 p1 = e->BeginPosition(), p2 = e->EndPosition();
      volume += (double)p0.x * ((double)p1.y * p2.z - (double)p1.z * p2.y) +
                (double)p0.y * ((double)p1.z * p2.x - (double)p1.x * p2.z) +
                (double)p0.z * ((double)p1.x * p2.y - (double)p1.y * p2.x);
    }
  }
  return (float)(volume / 6.0);
}

Model::Bounds Model::CalcBounds() const {
  float big = std::numeric_limits<float>::max();
  Vector3 lo(big, big, big), hi(-big, -big, -big);
  for (const VertexPosition* p : positionList) {
    lo = Vector3::Min(lo, p->Value());
    hi = Vector3::Max(hi, p->Value());
  }
  // Gives the centre and the half size: x values from 1 to 5 yield 3 and 2.
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

float Model::CalcMaxDistanceFrom(Vector3 p) const {
  float best = 0;
  for (const VertexPosition* q : positionList) best = std::max(best, Vector3::Distance(q->Value(), p));
  return best;
}

bool Model::IsClosed(bool fullCheck) const {
  // The quick answer relies on ConnectEdges taking an entry out of openEdges once its edge finds a
  // twin. The full check ignores the table and looks at every edge's own pair link.
  if (!fullCheck) return openEdges.Empty();
  for (const Face* f : faces) {
    const HalfEdge* e = f->FirstEdge();
    for (int i = 0; i < f->EdgeCount(); ++i, e = e->Next())
      if (!e->Pair()) return false;
  }
  return true;
}

bool Model::IsAllFaceConvex() const {
  for (const Face* f : faces)
    if (!f->IsConvex()) return false;
  return true;
}

// Carries on after a failure so that the report names every invalid element. The report is
// appended to, not cleared, and may be null when only the result matters.
bool Model::Validate(std::string* report) const {
  bool ok = true;
  for (const VertexPosition* p : positionList)
    if (!p->Validate()) {
      ok = false;
      if (report) *report += MeshText::Cat({"vertexPositions ", MeshText::Format(p->Value(), 3), " is invalid.\n"});
    }
  for (size_t i = 0; i < vertices.size(); ++i)
    if (!vertices[i]->Validate()) {
      ok = false;
      if (report) *report += MeshText::Cat({"vertices[", std::to_string(i), "] is invalid.\n"});
    }
  for (size_t i = 0; i < faces.size(); ++i)
    if (!faces[i]->Validate()) {
      ok = false;
      if (report) *report += MeshText::Cat({"faces[", std::to_string(i), "] is invalid.\n"});
    }
  return ok;
}

std::string Model::DumpOpenEdges(bool fullCheck) const {
  std::string sb = "[OpenEdges]\n";
  if (fullCheck) {
    for (const Face* f : faces) {
      const HalfEdge* e = f->FirstEdge();
      for (int i = 0; i < f->EdgeCount(); ++i, e = e->Next())
        if (!e->Pair()) sb += MeshText::Cat({"\t", e->ToString(), "\n"});
    }
  } else {
    openEdges.ForEach([&sb](const PositionPair&, HalfEdge* e) { sb += MeshText::Cat({"\t", e->ToString(), "\n"}); });
  }
  return sb;
}

std::string Model::Dump() const {
  bool closed = IsClosed(true);
  std::string sb = MeshText::Cat({"closed=", MeshText::Bool(closed), "\n"});
  if (!closed) sb += MeshText::Cat({"\n", DumpOpenEdges(true)});
  for (const Face* f : faces) f->Dump(sb);
  sb += "[Position]\n";
  for (const VertexPosition* p : positionList)
    sb += MeshText::Cat({"\t", MeshText::Format(p->Value(), 3), " ID:",
                         MeshText::Hex(Vector3ExactHash{}(p->Value()) & 0xFFFFFFFFull), "\n"});
  sb += "[Vertices]\n";
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vertex* v = vertices[i];
    // ID and PID are mixed from object addresses, whereas the IDs in the [Position] section hash
    // the coordinates, so a PID cannot be looked up there.
    sb += MeshText::Cat({"\t", std::to_string(i), "\tP:", MeshText::Format(v->Position(), 3), "\tN:",
                         MeshText::Format(v->Normal(), 3), "\tUv:", MeshText::Format(v->Uv(), 3), "\tID:",
                         MeshText::Hex(MeshText::Id(v)), "\tPID:", MeshText::Hex(MeshText::Id(v->VertexPosition())),
                         "\n"});
  }
  return sb;
}

// ---- editing ----

void Model::SharpenEdges() {
  for (Face* f : faces) {
    HalfEdge* e = f->FirstEdge();
    for (int i = 0; i < f->EdgeCount(); ++i, e = e->Next()) {
      // The twin ends at this corner, so its next edge leaves the same corner on the neighbouring
      // face. If both start at one vertex, this face takes a copy, and the normal written below
      // does not change that neighbour's corner.
      if (e->Pair() && e->Pair()->Next()->Begin() == e->Begin()) {
        Vertex* copy = vertexPool.New(*e->Begin());
        copy->SetIndex((int)vertices.size());
        vertices.push_back(copy);
        copy->SetFirstEdge(e);
        e->SetBegin(copy);
      }
      e->Begin()->SetNormal(f->Normal());
    }
  }
}

void Model::Purtuabate(float width, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> offset(-width, width);
  for (VertexPosition* p : positionList) {
    // Three separate declarations fix the order of the draws; as constructor arguments their order
    // would be unspecified, and one seed could give different shapes.
    float x = offset(random), y = offset(random), z = offset(random);
    p->Add(Vector3(x, y, z));
  }
  // The table is keyed by position value, so every key may be stale after the move and the table
  // is rebuilt.
  vertexPositions.Clear();
  for (VertexPosition* p : positionList) vertexPositions.Set(p->Value(), p);
  indexedPositions = positionList.size();
  // Fewer keys than positions means that at least two positions have landed on the same value.
  sharedPositionValues = vertexPositions.Size() != positionList.size();
}

// ---- building blocks ----

Face* Model::CreateEmptyFace(int primitiveListIndex) { return CreateEmptyFace(primitiveListIndex, Vector3::zero()); }

Face* Model::CreateEmptyFace(int primitiveListIndex, Vector3 normal) { return NewFace(primitiveListIndex, normal); }

// Takes over the source's list index and normal, so AddCopy does not have to compute a normal.
Face* Model::CreateEmptyFace(const Face& srcFace) {
  return CreateEmptyFace(srcFace.PrimitiveListIndex(), srcFace.Normal());
}

// indexedPositions counts how many entries from the front of positionList have been entered in the
// table. Only the rest is added here, and the call returns at once when there is none.
void Model::IndexPositions() {
  if (indexedPositions == positionList.size()) return;
  vertexPositions.Reserve(positionList.size());
  for (; indexedPositions < positionList.size(); ++indexedPositions)
    vertexPositions.TryEmplace(positionList[indexedPositions]->Value(), positionList[indexedPositions]);
}

VertexPosition* Model::GetOrCreateVertexPositionCopy(Vector3 value, Vertex* vertex) {
  // The table must be caught up before the lookup, or a position not yet entered would be created
  // a second time.
  IndexPositions();
  // A single lookup either finds the position or reserves a slot with a null placeholder, which is
  // filled right below.
  auto [slot, inserted] = vertexPositions.TryEmplace(value, nullptr);
  if (inserted) {
    *slot = positionPool.New(value);
    (*slot)->SetFirstVertex(vertex);
    (*slot)->SetIndex((int)positionList.size());
    positionList.push_back(*slot);
    // The new position is now in both the list and the table, so the count moves along and
    // IndexPositions will not visit it again.
    ++indexedPositions;
  }
  vertex->SetPosition(*slot);
  return *slot;
}

Vertex* Model::GetOrCreateVertexCopy(Vertex* src) {
  auto [slot, inserted] = vertexDic.TryEmplace(src, nullptr);
  // A source vertex seen before returns its earlier copy, so copied faces that shared a vertex
  // still share one.
  if (!inserted) return *slot;
  Vertex* copy = vertexPool.New(*src, nullptr);
  copy->SetIndex((int)vertices.size());
  vertices.push_back(copy);
  // The slot pointer is still valid: nothing has been inserted into vertexDic since.
  *slot = copy;
  // Attaches a position from this model's own table, so the copy does not refer to the position
  // object of src.
  GetOrCreateVertexPositionCopy(src->Position(), copy);
  return copy;
}

HalfEdge* Model::AddVertexCopyToFace(Face* face, Vertex* src) { return face->AddEdge(GetOrCreateVertexCopy(src)); }

void Model::CloseFace(Face* face) {
  HalfEdge* e = face->FirstEdge();
  for (int i = 0; i < face->EdgeCount(); ++i, e = e->Next()) ConnectEdges(e);
}

// The key ignores direction: an edge from (0,0,0) to (1,0,0) and its reverse both give p0 =
// (0,0,0). The first of them waits in openEdges and the second finds it there.
void Model::ConnectEdges(HalfEdge* e) {
  PositionPair key(e->BeginPosition(), e->EndPosition());
  auto [slot, inserted] = openEdges.TryEmplace(key, e);
  if (inserted) return;
  HalfEdge* found = *slot;
  if (!found->Pair()) {
    HalfEdge::ConnectFace(found, e);
    // Erasing the matched entry keeps only edges still waiting for a twin in the table.
    openEdges.EraseValue(slot);
    return;
  }
  // The stored edge already has a twin, so the new one stays unpaired; the conflict is counted and
  // the three polygons involved are logged.
  ++edgeConflicts;
  Log::Info(found->DumpPolygon());
  Log::Info(found->Pair()->DumpPolygon());
  Log::Info(e->DumpPolygon());
}

Face* Model::AddCopy(const Face& srcFace, CutData& cutData) {
  Face* f = CreateEmptyFace(srcFace);
  cutData.faceEdges.clear();
  const HalfEdge* e = srcFace.FirstEdge();
  for (int i = 0; i < srcFace.EdgeCount(); ++i, e = e->Next())
    cutData.faceEdges.push_back(AddVertexCopyToFace(f, e->Begin()));
  // Runs only after all corners are added, for the same reason as in CloseFace, but over the edges
  // collected in faceEdges.
  for (HalfEdge* n : cutData.faceEdges) ConnectEdges(n);
  return f;
}
