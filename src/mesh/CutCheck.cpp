/*
 * Tests the plane cut on shapes made from a seed. RandomShape builds a closed model,
 * CutGenerations cuts it and then its pieces by random planes, and a callback decides whether the
 * two pieces of a cut go on. RunCase judges each cut through CheckCut and CheckPiece and collects
 * counts and messages. FingerprintCase instead folds the geometry, links and log lines of the cuts
 * into one number, so that two runs can be compared for identical results. Both draw from
 * generators seeded by the case, so the order of the draws is part of what a seed means.
 */
#include "mesh/CutCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string_view>

#include "engine/Log.h"
#include "mesh/MeshText.h"
#include "mesh/ModelGenerator.h"

namespace {
// With both pieces of each cut going on, a case makes at most 1 + 2 + 4 = 7 cuts.
constexpr int Generations = 3;

// Three independent normal values favour no direction, unlike a point drawn from a cube. Vectors
// no longer than 0.01 are drawn again, so that normalizing does not magnify rounding.
Vector3 RandomUnit(std::mt19937& random) {
  std::normal_distribution<float> g(0.0f, 1.0f);
  for (;;) {
    Vector3 v(g(random), g(random), g(random));
    if (v.SqrMagnitude() > 1e-4f) return v.Normalized();
  }
}

float Uniform(std::mt19937& random, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
// Both ends are included, so 0 to 3 has four outcomes. The standard leaves the algorithms of these
// distributions open, so a seed need not give the same values under another standard library.
int UniformInt(std::mt19937& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

// A plane that usually crosses the model: through a random point of its box, or through one of
// its corners so that on-plane corners occur.
Plane RandomPlane(std::mt19937& random, const Model& model) {
  Vector3 n = RandomUnit(random);
  Vector3 point;
  // One plane in four goes through an existing corner, provided the model has any.
  if (UniformInt(random, 0, 3) == 0 && !model.VertexPositions().empty()) {
    const auto& positions = model.VertexPositions();
    point = positions[(size_t)UniformInt(random, 0, (int)positions.size() - 1)]->Value();
  } else {
    // The factor 0.8 keeps the point off the rim of the box, where a plane would often miss the
    // model or barely graze it.
    Model::Bounds b = model.CalcBounds();
    point = b.center + Vector3(Uniform(random, -1, 1) * b.extents.x, Uniform(random, -1, 1) * b.extents.y,
                               Uniform(random, -1, 1) * b.extents.z) * 0.8f;
  }
  // Points x of the plane satisfy n·x + distance = 0: normal (0,1,0) through a point at height 2
  // gives distance −2.
  return {n, -Vector3::Dot(n, point)};
}
}  // namespace

void CutCheck::Result::Add(const Result& other) {
  cases += other.cases;
  cuts += other.cuts;
  failures += other.failures;
  cutErrors += other.cutErrors;
  slivers += other.slivers;
  messages.insert(messages.end(), other.messages.begin(), other.messages.end());
}

// The texts must match the cut's own error texts to the letter; with a reworded one, a tripped
// bound would be counted as a failure.
bool CutCheck::IsCutError(const std::string& message) {
  return message == "Infinite loop" || message == "Infinite loop detected." || message == "BAKANA";
}

// Tells a face that is merely too thin from one whose structure is broken. Loop links, corners and
// pairs must all be sound before IsDegenerated has a say, so a damaged face is not excused for
// also being thin.
bool CutCheck::IsSliverOnly(const Face& face) {
  if (face.EdgeCount() <= 2 || face.Normal().SqrMagnitude() == 0.0f || !face.FirstEdge()) return false;
  const HalfEdge* e = face.FirstEdge();
  for (int i = 0; i < face.EdgeCount(); ++i, e = e->Next()) {
    if (!e->Begin() || !e->Begin()->VertexPosition() || e->Face() != &face) return false;
    if (e->Next()->Prev() != e || e->Prev()->Next() != e) return false;
    if (e->BeginPosition() == e->EndPosition()) return false;
    const HalfEdge* p = e->Pair();
    // An edge without a pair passes here, since openness is judged by IsClosed. A pair must point
    // back, belong to another face and run between the same two positions in the opposite
    // direction.
    if (p && (p->Pair() != e || p->Face() == &face || !(p->BeginPosition() == e->EndPosition()) ||
              !(p->EndPosition() == e->BeginPosition())))
      return false;
  }
  // After EdgeCount steps the walk must be back at its start, or the stored count and the real
  // loop disagree.
  return e == face.FirstEdge() && face.IsDegenerated();
}

// Returns how far the worst corner bends inward, as a length, and 0 for a convex face. Being a
// length, it can be compared with one tolerance whatever the size of the face.
double CutCheck::ReflexHeight(const Face& face) {
  // In double, so that the check's own rounding stays far below the tolerance.
  auto d = [](Vector3 v) { return std::array<double, 3>{v.x, v.y, v.z}; };
  auto sub = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  auto length = [](const std::array<double, 3>& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); };
  const std::array<double, 3> f = d(face.Normal());
  double worst = 0;
  const HalfEdge* e = face.FirstEdge();
  for (int i = 0; i < face.EdgeCount() && e; ++i, e = e->Next()) {
    std::array<double, 3> p = d(e->Prev()->BeginPosition()), q = d(e->BeginPosition()), r = d(e->EndPosition());
    std::array<double, 3> a = sub(q, p), b = sub(r, q), chord = sub(r, p);
    // Normal · (a × b), negative where the loop turns against the normal. With normal (0,0,1) and
    // corners (0,0), (2,1), (4,0) it is −4; over the longest side 4 that gives a height of 1.
    double turn = f[0] * (a[1] * b[2] - a[2] * b[1]) + f[1] * (a[2] * b[0] - a[0] * b[2]) +
                  f[2] * (a[0] * b[1] - a[1] * b[0]);
    // Coinciding corners give a turn of 0 and leave here, so the division below does not meet a
    // longest side of zero.
    if (turn >= 0) continue;
    // The turn is twice the area of the triangle p q r, so over its longest side it is the
    // triangle's smallest height: how far one of the three corners would have to move for the
    // corner to be straight.
    double longest = std::max({length(a), length(b), length(chord)});
    worst = std::max(worst, -turn / longest);
  }
  return worst;
}

// Returns the problems as text, empty when there are none. The sliver count is added to, not
// reset, so one counter can serve many pieces.
std::string CutCheck::CheckPiece(const Model& piece, Vector3 capNormal, int capListIndex, int& slivers) {
  // A plane that misses the model leaves one side without faces, which is a proper result.
  if (piece.FaceCount() == 0) return "";
  std::string problems;
  std::string report;
  if (!piece.Validate(&report)) {
    // Complaints about vertices or vertex positions are recognized by their wording in the report
    // and are not excused as slivers.
    bool onlySlivers = report.find("vertices[") == std::string::npos &&
                       report.find("vertexPositions") == std::string::npos;
    const Face* bad = nullptr;
    for (const Face* f : piece.Faces())
      if (!f->Validate() && !IsSliverOnly(*f)) {
        onlySlivers = false;
        bad = f;
        break;
      }
    if (onlySlivers) {
      // Counts the piece once, however many slivers it has.
      ++slivers;
    } else {
      problems += "invalid (" + report.substr(0, report.find('\n')) + ")";
      if (bad) problems += " " + bad->Dump();
      problems += "; ";
    }
  }
  if (!piece.IsClosed(true)) problems += "not closed; ";
  for (const Face* f : piece.Faces())
    if (ReflexHeight(*f) > ReflexTolerance) {
      problems += "non-convex face " + f->Dump() + "; ";
      break;
    }
  int caps = 0;
  for (const Face* f : piece.Faces()) {
    // Cap faces are known by their list index alone. RunCase passes the generation number, so caps
    // left by earlier generations, which lie on other planes, are not compared with this normal.
    if (f->PrimitiveListIndex() != capListIndex) continue;
    ++caps;
    if (!(f->Normal() == capNormal)) {
      problems += "cap face normal differs; ";
      break;
    }
    const HalfEdge* e = f->FirstEdge();
    bool vertexNormalsOk = true;
    for (int i = 0; i < f->EdgeCount(); ++i, e = e->Next()) vertexNormalsOk &= e->Begin()->Normal() == capNormal;
    if (!vertexNormalsOk) {
      problems += "cap vertex normal differs; ";
      break;
    }
    // The corners must actually wind around the cap normal, or the cap faces inward.
    Vector3 p0 = f->FirstEdge()->BeginPosition(), p1 = f->FirstEdge()->EndPosition(),
            p2 = f->FirstEdge()->Next()->EndPosition();
    // Only faces that are not slivers say anything: the height over their longest side must be
    // well above the near-equality distance, or rounding decides the direction.
    Vector3 winding = Vector3::Cross(p1 - p0, p2 - p0);
    float longest = std::max({(p1 - p0).Magnitude(), (p2 - p1).Magnitude(), (p0 - p2).Magnitude()});
    // A dot product of 0.99 allows about 8 degrees between the winding and the cap normal.
    if (winding.Magnitude() > 1e-4f * longest && Vector3::Dot(winding / winding.Magnitude(), capNormal) < 0.99f) {
      problems += "cap winds against its normal " + f->Dump() + "; ";
      break;
    }
  }
  (void)caps;
  return problems;
}

// An empty result means success only while cutError is false, so callers must look at the flag
// first. Both pieces are replaced by new models even when the cut throws, and may then be
// incomplete.
std::string CutCheck::CheckCut(const Model& model, const Plane& plane, float tolerance, int capListIndex,
                               std::unique_ptr<Model>& front, std::unique_ptr<Model>& back, bool& cutError,
                               int& slivers) {
  cutError = false;
  front = std::make_unique<Model>(model.Name() + "_f");
  back = std::make_unique<Model>(model.Name() + "_b");
  try {
    model.Cut(*front, *back, plane, tolerance, capListIndex, Vector2(0.5f, 1.0f), 1.0f);
  } catch (const std::exception& e) {
    if (IsCutError(e.what())) {
      cutError = true;
      return "";
    }
    return std::string("threw \"") + e.what() + "\"; ";
  }
  std::string problems;
  // Both caps cover the same section but face opposite ways: for plane normal (0,1,0) the front
  // caps must have (0,−1,0) and the back caps (0,1,0).
  std::string f = CheckPiece(*front, -plane.normal, capListIndex, slivers);
  if (!f.empty()) problems += "front: " + f;
  std::string b = CheckPiece(*back, plane.normal, capListIndex, slivers);
  if (!b.empty()) problems += "back: " + b;
  double before = model.CalcVolume();
  double after = (double)front->CalcVolume() + back->CalcVolume();
  // Tiny pieces carry a rounding floor that no relative bound can meet.
  double error = std::fabs(after - before) / std::max(std::fabs(before), 1e-5);
  // Written as a negated comparison so that a NaN volume counts as a problem too.
  if (!(error < VolumeTolerance))
    problems += "volume " + std::to_string(before) + " became " + std::to_string(after) + "; ";
  return problems;
}

// Consecutive seeds take turns: 0 gives a capsule, 1 a star, 2 a sphere, 3 a capsule again.
// Adding, removing or reordering a draw changes the values that follow it, and with them the shape
// behind a reported seed.
std::unique_ptr<Model> CutCheck::RandomShape(uint32_t seed, std::string& description) {
  std::mt19937 random(seed);
  Vector2 u(0, 1), v(0.05f, 0.95f);
  switch (seed % 3) {
    case 0: {
      int h = UniformInt(random, 3, 12), r = UniformInt(random, 1, 4);
      float radius = Uniform(random, 0.2f, 1.0f), height = Uniform(random, 0.5f, 3.0f);
      // Rounding below half the height, so that the straight middle keeps a length: at half the
      // height its quads would have no area, a broken shape before any cut.
      float rounding = Uniform(random, 0.05f, 0.45f) * height;
      bool sharpen = UniformInt(random, 0, 1) == 1;
      Vector3 axis = UniformInt(random, 0, 1) == 0 ? Vector3::up() : RandomUnit(random);
      description = "capsule H=" + std::to_string(h) + " R=" + std::to_string(r) + (sharpen ? " flat" : " smooth");
      auto m = ModelGenerator::GenerateCapsule("capsule", axis, radius, height, rounding, h, r, u, v);
      if (sharpen) m->SharpenEdges();
      return m;
    }
    case 1: {
      int n = UniformInt(random, 3, 9);
      // The inner radius is a fraction of the outer one, so it stays smaller and the star keeps
      // its notches.
      float outer = Uniform(random, 0.3f, 1.5f), inner = outer * Uniform(random, 0.2f, 0.9f);
      float height = Uniform(random, 0.3f, 2.0f);
      Vector3 axis = UniformInt(random, 0, 1) == 0 ? Vector3::up() : RandomUnit(random);
      description = "star n=" + std::to_string(n);
      return ModelGenerator::GenerateStarCylinder("star", axis, outer, inner, n, height, 1.0f, u, v);
    }
    default: {
      int d = UniformInt(random, 1, 6);
      float radius = Uniform(random, 0.2f, 2.0f);
      description = "sphere d=" + std::to_string(d);
      return ModelGenerator::GenerateOctahedoronBasedSphere("sphere", radius, d, u, v);
    }
  }
}

namespace {
// Cuts `shape` by seeded random planes, and its pieces again, for `generations` generations, as a
// blade does; `cut(model, plane, generation, front, back)` makes one cut and says whether its two
// pieces go on to the next generation.
template <class CutOne>
void CutGenerations(std::unique_ptr<Model> shape, uint32_t seed, int generations, CutOne cut) {
  std::vector<std::unique_ptr<Model>> generation;
  generation.push_back(std::move(shape));
  // The product wraps modulo 2^32. The start value differs from the seed itself, which RandomShape
  // uses, so planes and shape do not come from the same random sequence.
  std::mt19937 random(seed * 2654435761u + 1u);
  for (int g = 1; g <= generations; ++g) {
    std::vector<std::unique_ptr<Model>> next;
    for (auto& model : generation) {
      // Skipped before a plane is drawn, so an empty piece uses up no random numbers.
      if (model->FaceCount() == 0) continue;
      Plane plane = RandomPlane(random, *model);
      std::unique_ptr<Model> front, back;
      // Refusing a cut drops both pieces. As one generator serves all models, that also shifts the
      // planes of the models cut later.
      if (!cut(*model, plane, g, front, back)) continue;
      next.push_back(std::move(front));
      next.push_back(std::move(back));
    }
    generation = std::move(next);
  }
}
}  // namespace

CutCheck::Result CutCheck::RunCase(uint32_t seed, float tolerance) {
  Result result;
  result.cases = 1;
  // Declared first so that it lives through the making of the shape and all cuts.
  LogCapture quiet;
  std::string description;
  std::unique_ptr<Model> shape = RandomShape(seed, description);
  CutGenerations(std::move(shape), seed, Generations,
                 [&](const Model& model, const Plane& plane, int g, std::unique_ptr<Model>& front,
                     std::unique_ptr<Model>& back) {
                   bool cutError = false;
                   ++result.cuts;
                   std::string problems = CheckCut(model, plane, tolerance, g, front, back, cutError, result.slivers);
                   // Must come before the test of problems: a tripped bound returns an empty text,
                   // and its incomplete pieces would otherwise be cut again.
                   if (cutError) {
                     ++result.cutErrors;
                     return false;
                   }
                   if (!problems.empty()) {
                     ++result.failures;
                     // Names the seed, generation and plane, enough to find the cut again when the
                     // case is rerun with the same tolerance.
                     result.messages.push_back("seed " + std::to_string(seed) + " (" + description + ") generation " +
                                               std::to_string(g) + " plane " + MeshText::Format(plane.normal, 6) +
                                               " " + MeshText::Fixed(plane.distance, 6) + ": " + problems);
                     // Faulty pieces are not cut further, or one defect would be reported again by
                     // its descendants.
                     return false;
                   }
                   return true;
                 });
  return result;
}

namespace {
// Order-sensitive 64-bit accumulation of exact bits.
struct Digest {
  uint64_t h = 0x6A09E667F3BCC908ull;
  // The old state goes into each mixing step, so the same values in another order give another
  // result.
  void Add(uint64_t v) { h = Vector3ExactHash::Mix(h ^ v) + 0x9E3779B97F4A7C15ull; }
  void Add(float f) {
    uint32_t u;
    // Takes the bit pattern, not the value: 0.0 and −0.0 compare equal but count as different
    // here.
    std::memcpy(&u, &f, sizeof u);
    Add((uint64_t)u);
  }
  void Add(Vector3 v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(std::string_view text) {
    // The length goes first, so that "ab" then "c" differs from "a" then "bc".
    Add((uint64_t)text.size());
    // Going through unsigned char keeps the result the same whether plain char is signed or not.
    for (char c : text) Add((uint64_t)(unsigned char)c);
  }
};

// A log line without the object identities ("ID:" and the token after it), which differ from run
// to run.
std::string WithoutIdentities(const std::string& message) {
  std::string out;
  for (size_t i = 0; i < message.size();) {
    // Near the end of the message compare sees fewer than three characters and simply reports a
    // difference. "a ID:42 b" becomes "a  b", as the blank after the token is kept.
    if (message.compare(i, 3, "ID:") == 0) {
      i += 3;
      while (i < message.size() && message[i] != ' ' && message[i] != '\t' && message[i] != '\n') ++i;
      continue;
    }
    out += message[i++];
  }
  return out;
}
}  // namespace

// Addresses change from run to run, so links are digested as places in the model's own lists. Two
// models agree when their lists hold the same data in the same order; a mere reordering changes
// the result.
uint64_t CutCheck::Fingerprint(const Model& model) {
  Digest d;
  FlatHashMap<const VertexPosition*, int, PointerHash> positionOrdinal;
  FlatHashMap<const Vertex*, int, PointerHash> vertexOrdinal;
  FlatHashMap<const HalfEdge*, std::pair<int, int>, PointerHash> edgePlace;
  const auto& positions = model.VertexPositions();
  for (size_t i = 0; i < positions.size(); ++i) positionOrdinal.Set(positions[i], (int)i);
  for (size_t i = 0; i < model.Vertices().size(); ++i) vertexOrdinal.Set(model.Vertices()[i], (int)i);
  auto ordinalOf = [](auto& map, const auto* p) -> uint64_t {
    const int* found = p ? map.Find(p) : nullptr;
    // Shifted by one so that 0 is left for a null pointer or an object outside the lists.
    return found ? (uint64_t)(*found + 1) : 0;
  };
  for (size_t i = 0; i < model.Faces().size(); ++i) {
    const Face* f = model.Faces()[i];
    const HalfEdge* e = f->FirstEdge();
    // All edges are placed before any is digested, because a pair may belong to a face further on
    // in the list.
    for (int k = 0; k < f->EdgeCount(); ++k, e = e->Next()) edgePlace.Set(e, {(int)i, k});
  }
  d.Add((uint64_t)positions.size());
  for (const VertexPosition* p : positions) {
    d.Add(p->Value());
    d.Add(ordinalOf(vertexOrdinal, p->FirstVertex()));
  }
  d.Add((uint64_t)model.Vertices().size());
  for (const Vertex* v : model.Vertices()) {
    d.Add(v->Position());
    d.Add(ordinalOf(positionOrdinal, v->VertexPosition()));
    d.Add(v->Normal());
    d.Add(v->Uv().x);
    d.Add(v->Uv().y);
    Vector4 t = v->Tangent();
    d.Add(Vector3(t.x, t.y, t.z));
    d.Add(t.w);
    Color32 c = v->Color();
    d.Add((uint64_t)c.r | (uint64_t)c.g << 8 | (uint64_t)c.b << 16 | (uint64_t)c.a << 24);
  }
  d.Add((uint64_t)model.Faces().size());
  for (const Face* f : model.Faces()) {
    d.Add((uint64_t)f->PrimitiveListIndex());
    d.Add(f->Normal());
    d.Add((uint64_t)f->EdgeCount());
    const HalfEdge* e = f->FirstEdge();
    for (int k = 0; k < f->EdgeCount(); ++k, e = e->Next()) {
      d.Add(ordinalOf(vertexOrdinal, e->Begin()));
      const std::pair<int, int>* twin = e->Pair() ? edgePlace.Find(e->Pair()) : nullptr;
      // Face index in the upper half, edge number in the lower, plus one: edge 1 of face 2 gives
      // 2·2^32 + 2. An edge without a pair gives 0.
      d.Add(twin ? ((uint64_t)twin->first << 32 | (uint64_t)twin->second) + 1 : uint64_t{0});
    }
  }
  d.Add((uint64_t)model.OpenEdges().Size());
  return d.h;
}

// Uses the shape and the plane sequence of RunCase, but pieces go on unless the cut throws. The
// planes therefore part from those of RunCase once a cut there fails a check.
uint64_t CutCheck::FingerprintCase(uint32_t seed, float tolerance) {
  Digest d;
  LogCapture log;
  std::string description;
  std::unique_ptr<Model> shape = RandomShape(seed, description);
  d.Add(Fingerprint(*shape));
  CutGenerations(std::move(shape), seed, Generations,
                 [&](Model& model, const Plane& plane, int g, std::unique_ptr<Model>& front,
                     std::unique_ptr<Model>& back) {
                   front = std::make_unique<Model>("f");
                   back = std::make_unique<Model>("b");
                   // Leaves out lines logged while the shape was made or by earlier cuts, so each
                   // line is digested once, with its own cut.
                   log.Clear();
                   try {
                     model.Cut(*front, *back, plane, tolerance, g, Vector2(0.5f, 1.0f), 1.0f);
                   } catch (const std::exception& e) {
                     // A cut that throws contributes its error text alone; its log lines and
                     // incomplete pieces are left out.
                     d.Add(std::string_view(e.what()));
                     return false;
                   }
                   for (const auto& entry : log.Entries()) {
                     d.Add((uint64_t)entry.type);
                     d.Add(std::string_view(WithoutIdentities(entry.message)));
                   }
                   d.Add(Fingerprint(*front));
                   d.Add(Fingerprint(*back));
                   return true;
                 });
  return d.h;
}
