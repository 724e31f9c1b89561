/*
 * Turns the control points under this node into a road mesh and answers where a place lies along
 * it. ManualStart checks the settings, then makes the noise, the splines and the mesh in that
 * order, as the mesh rows are shaped by the first two. The splines share one curve time, so a time
 * found by GetParameterizedPosition can be passed to the other queries. These read the splines,
 * not the mesh, and so need ManualStart first.
 */
#include "game/terrain/RouteTerrain.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/terrain/RouteTerrainPoint.h"
#include "math/Random32.h"
#include "math/SplineUtility.h"

TW_REGISTER_COMPONENT(RouteTerrain)

namespace {
// "" when lo <= value <= hi (NaN never is), else the field, its value and the range.
std::string OutOfRange(const std::string& owner, const char* field, double value, double lo, double hi) {
  if (value >= lo && value <= hi) return "";
  std::ostringstream msg;
  msg << owner << ": " << field << " " << value << " is outside the allowed range " << lo << " to " << hi;
  return msg.str();
}

void Fill(Mesh& mesh, std::vector<Vector3> vertices, std::vector<Vector2> uvs, const std::vector<int>& triangles) {
  mesh.Clear();
  mesh.SetVertices(std::move(vertices));
  mesh.SetUv(std::move(uvs));
  mesh.SetTriangles(std::span<const int>(triangles), 0);
  mesh.RecalculateNormals();
  mesh.RecalculateTangents();
  mesh.RecalculateBounds();
}
}  // namespace

// Returns the first fault in list order, settings before points. Collecting the points also hides
// their renderers, so even a bare check changes the scene. Mirroring by zFlipped need not be known
// here: it alters neither the length nor the symmetric position ranges.
std::string RouteTerrain::CheckSettings() const {
  const std::string me = "RouteTerrain";
  for (std::string fault : {OutOfRange(me, "octaves", octaves, 0, kMaxOctaves),
                            OutOfRange(me, "persistence", persistence, 0, 1),
                            OutOfRange(me, "tableResolution", tableResolution, 1, kMaxTableResolution),
                            OutOfRange(me, "tableWorldSize", tableWorldSize, 1e-3, kMaxExtent),
                            OutOfRange(me, "xMeshGridCount", xMeshGridCount, 1, kMaxXMeshGridCount),
                            OutOfRange(me, "yScale", yScale, -kMaxExtent, kMaxExtent),
                            OutOfRange(me, "uvScale", uvScale, -kMaxExtent, kMaxExtent)})
    if (!fault.empty()) return fault;

  std::vector<RouteTerrainPoint*> points;
  CollectPoints(points, GetNode());
  if (points.size() < 2)
    return me + ": a course needs at least 2 RouteTerrainPoint, found " + std::to_string(points.size());
  double length = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const RouteTerrainPoint& p = *points[i];
    std::string owner = "RouteTerrainPoint '" + p.GetNode()->Name() + "'";
    Vector3 pos = p.GetNode()->Position();
    for (std::string fault : {OutOfRange(owner, "sectorAngle", p.sectorAngle, 0.01, 360),
                              OutOfRange(owner, "width", p.width, 0.01, kMaxExtent),
                              OutOfRange(owner, "tangentGridSize", p.tangentGridSize, kMinTangentGridSize, kMaxExtent),
                              OutOfRange(owner, "bumpFactor", p.bumpFactor, -kMaxExtent, kMaxExtent),
                              OutOfRange(owner, "meshUpOffset", p.meshUpOffset, -kMaxExtent, kMaxExtent),
                              OutOfRange(owner, "position.x", pos.x, -kMaxExtent, kMaxExtent),
                              OutOfRange(owner, "position.y", pos.y, -kMaxExtent, kMaxExtent),
                              OutOfRange(owner, "position.z", pos.z, -kMaxExtent, kMaxExtent)})
      if (!fault.empty()) return fault;
    if (i > 0) length += (pos - points[i - 1]->GetNode()->Position()).Magnitude();
  }
  if (!(length > 0)) return me + ": the course's points all lie at one place, so it has no length";
  return "";
}

void RouteTerrain::ManualStart(bool zFlipped) {
  if (std::string fault = CheckSettings(); !fault.empty()) throw std::invalid_argument(fault);
  // A seed of 0 is replaced by 1, so both give the same course.
  Random32 random(noiseSeed == 0 ? 1 : noiseSeed);
  perlinNoise = std::make_unique<PerlinNoise>(persistence, octaves, tableResolution, tableWorldSize,
                                              [&random](float lo, float hi) { return random.Range(lo, hi); });
  mesh = std::make_shared<Mesh>("RouteTerrain");
  MakeSplines(zFlipped);
  UpdateMesh();
}

void RouteTerrain::SetMaterial(std::shared_ptr<Material> material) {
  // The lead-in gets its copy first because the next call moves the pointer away. Before the
  // course is built there is no lead-in; UpdateLeadIn later copies the road's materials to it.
  if (leadInRenderer) leadInRenderer->SetSharedMaterial(material);
  if (meshRenderer) meshRenderer->SetSharedMaterial(std::move(material));
}

// A node's own point comes before its children's, and this order is the order along the road. An
// inactive child is skipped with its whole subtree.
void RouteTerrain::CollectPoints(std::vector<RouteTerrainPoint*>& points, Node* node) {
  if (auto* p = node->GetComponent<RouteTerrainPoint>()) {
    points.push_back(p);
    if (auto* r = node->GetComponent<MeshRenderer>()) r->enabled = false;
  }
  for (auto& child : node->Children())
    if (child->ActiveInHierarchy()) CollectPoints(points, child.get());
}

void RouteTerrain::MakeSplines(bool zFlipped) {
  std::vector<RouteTerrainPoint*> points;
  CollectPoints(points, GetNode());
  std::vector<Vector3> positions, params, params2;
  std::vector<float> gaps;
  for (auto* p : points) {
    Vector3 pos = p->GetNode()->Position();
    if (zFlipped) pos.z = -pos.z;
    positions.push_back(pos);
    // AddRow, GetRoadWidth and UpdateLeadIn unpack these by position (x angle, y width, z row
    // spacing), so the order must match theirs.
    params.push_back({p->sectorAngle, p->width, p->tangentGridSize});
    params2.push_back({p->bumpFactor, p->meshUpOffset, 0});
    gaps.push_back(p->isGap ? 0.0f : 1.0f);
  }
  std::vector<float> times = SplineUtility::GenerateTimeArrayByDistance(positions, 1);
  routeSpline = NaturalCubicSpline(positions, times);
  parameterSpline = PlateauCubicSpline(params, times);
  parameterSpline2 = PlateauCubicSpline(params2, times);
  gapSpline = ConstSpline1d(gaps, times);

  // The road's up direction is carried along the curve by the turn between consecutive tangents,
  // unless a point dictates its own.
  std::vector<Vector3> ups;
  Quaternion r;
  Vector3 prevForward;
  for (size_t i = 0; i < points.size(); ++i) {
    Vector3 f = routeSpline.EvaluateDerivative(times[i]);
    Vector3 ownUp = points[i]->GetNode()->Up();
    if (i == 0) {
      r = Quaternion::LookRotation(f, points[i]->usesUpVector ? ownUp : Vector3::up());
    } else if (points[i]->usesUpVector) {
      r = Quaternion::LookRotation(f, ownUp);
    } else {
      // Turning only as far as the tangent does adds no twist, and works where the road climbs
      // vertically and world up would be parallel to it. If the tangent goes from +z to +y, the up
      // direction goes from +y to -z.
      r = Quaternion::FromToRotation(prevForward, f) * r;
    }
    prevForward = f;
    ups.push_back(r * Vector3::up());
  }
  upVectorSpline = LinearSpline3d(ups, times);
}

float RouteTerrain::AddRow(std::vector<Vector3>& vertices, std::vector<Vector2>& uvs, Vector3 p, Quaternion pose,
                           float s, float v) const {
  Vector3 up = pose * Vector3::up(), right = pose * Vector3::right();
  float at = std::fmax(s, 0.0f);
  Vector3 prm = parameterSpline.Evaluate(at);
  Vector3 prm2 = parameterSpline2.Evaluate(at);
  float alpha = prm.x, w = prm.y;
  float b = prm2.x, m = prm2.y;
  // Radius of the arc whose length is w over alpha degrees: width 128 over 180 degrees gives about
  // 40.7. The centre lies that far above the curve, so without noise the middle of the road is at
  // p, raised by m.
  float rho = w * 180.0f / (alpha * Mathf::PI);
  Vector3 c = p + up * (rho + m);
  const int g = xMeshGridCount;
  for (int j = 0; j <= g; ++j) {
    float o = (g > 0 ? (float)j / g : 0.0f) - 0.5f;
    // Noise takes the unclamped s, so it runs on behind the start while the settings stay at their
    // starting values.
    float n = perlinNoise->GetValue(w * o, s);
    float theta = alpha * o * Mathf::Deg2Rad;
    // Positive noise (with positive factors) shortens the radius, which lifts the surface towards
    // the arc's centre as a bump.
    float r = rho - b * n * yScale;
    vertices.push_back(c + right * (std::sin(theta) * r) - up * (std::cos(theta) * r));
    // The texture's u is the arc length from the middle, leaving out noise: w * o * uvScale, so
    // -64 to 64 for width 128 and scale 1.
    uvs.push_back({alpha * o * rho * Mathf::Deg2Rad * uvScale, v});
  }
  return prm.z;
}

// Both triangles share the diagonal from curLeft to prevRight and wind the same way, facing the
// pose's up side. Swapping two corners would turn a face over.
void RouteTerrain::AddCell(std::vector<int>& triangles, int prevLeft, int prevRight, int curLeft, int curRight) {
  triangles.insert(triangles.end(), {prevLeft, curLeft, prevRight, curLeft, curRight, prevRight});
}

// Needs row >= 1 and exactly g + 1 vertices in every earlier row. With g = 128, row 1 joins
// vertices 0 to 128 with 129 to 257.
void RouteTerrain::AddQuads(std::vector<int>& triangles, int row) const {
  const int g = xMeshGridCount;
  int prev = (row - 1) * (g + 1), cur = row * (g + 1);
  for (int j = 0; j < g; ++j) AddCell(triangles, prev + j, prev + j + 1, cur + j, cur + j + 1);
}

Quaternion RouteTerrain::PoseAt(float s) const {
  return Quaternion::LookRotation(routeSpline.EvaluateDerivative(s), upVectorSpline.Evaluate(s));
}

void RouteTerrain::UpdateMesh() {
  std::vector<Vector3> vertices;
  std::vector<Vector2> uvs;
  std::vector<int> triangles;
  std::vector<float> rowTimes;
  std::vector<bool> quadsBefore;
  const int g = xMeshGridCount;
  const float end = routeSpline.EndTime();
  float v = 0;
  int row = 0;
  // Each row's own spacing sets where the next one goes, so rows can be dense in one stretch and
  // sparse in another. With end 10 and spacing 3 they stand at 0, 3, 6 and 9.
  for (float s = 0; s < end; ++row) {
    float step = AddRow(vertices, uvs, routeSpline.Evaluate(s), PoseAt(s), s, v);
    v += step * uvScale;
    rowTimes.push_back(s);
    // Rows inside a gap still add their vertices and lack only the quads, which keeps the row * (g
    // + 1) indexing valid after the gap.
    quadsBefore.push_back(row > 0 && gapSpline.Evaluate(s) > 0 && g > 0);
    if (quadsBefore.back()) AddQuads(triangles, row);
    // A zero or negative spacing would never reach the end of the course.
    if (!(step > 0)) throw std::runtime_error("RouteTerrain: tangentGridSize must be positive");
    s += step;
    if (vertices.size() > 65535) {
      std::ostringstream msg;
      msg << "65536頂点超えた! tangentGridSize小さすぎるか、コース長すぎる。t=" << s << " / " << end;
      throw std::runtime_error(msg.str());
    }
  }
  Fill(*mesh, std::move(vertices), std::move(uvs), triangles);
  if (meshRenderer) {
    meshRenderer->SetMesh(mesh);
    if (!meshRenderer->SharedMaterial(0)) {
      auto mat = std::make_shared<Material>("Lit", "RouteTerrain");
      mat->SetColor("_BaseColor", color);
      mat->SetFloat("_Metallic", 0);
      meshRenderer->SetSharedMaterial(mat);
    }
    // Comes after the default material is set, because the lead-in copies the renderer's
    // materials.
    UpdateLeadIn();
  }
  if (collider) {
    collider->SetMesh(*mesh);
    // The coarse triangles index the vertices of the mesh just filled, so both must come from the
    // same build.
    collider->SetCoarseSurface(CoarseTriangles(rowTimes, quadsBefore));
  }
}

std::vector<int> RouteTerrain::CoarseTriangles(const std::vector<float>& rowTimes,
                                               const std::vector<bool>& quadsBefore) const {
  const int g = xMeshGridCount, rows = (int)rowTimes.size();
  std::vector<int> columns;
  // Stopping before g lets the right edge be added once whatever the count: g = 10 gives 0, 4, 8,
  // 10 and g = 8 gives 0, 4, 8.
  for (int j = 0; j < g; j += kCoarseColumnStep) columns.push_back(j);
  columns.push_back(g);
  // A row is kept when the next one would make the coarse cell too long, where the road breaks
  // off or resumes (so that a coarse cell is all road or all gap), and at both ends.
  std::vector<int> kept{0};
  for (int r = 1; r < rows; ++r) {
    bool last = r + 1 == rows;
    // Testing last first keeps r + 1 inside the arrays. With rows 1 apart and a limit of 2.3, row
    // 1 is dropped (row 2 is only 2 away) and row 2 is kept (row 3 would be 3 away).
    if (last || quadsBefore[r] != quadsBefore[r + 1] || rowTimes[r + 1] - rowTimes[kept.back()] > kCoarseRowLength)
      kept.push_back(r);
  }
  std::vector<int> triangles;
  for (size_t k = 1; k < kept.size(); ++k) {
    // The end row's flag speaks for the whole cell, since a row is kept wherever the flag changes
    // after it.
    if (!quadsBefore[kept[k]]) continue;
    int prev = kept[k - 1] * (g + 1), cur = kept[k] * (g + 1);
    // The same two triangles per cell, turned the same way, as the fine grid's.
    for (size_t c = 1; c < columns.size(); ++c)
      AddCell(triangles, prev + columns[c - 1], prev + columns[c], cur + columns[c - 1], cur + columns[c]);
  }
  return triangles;
}

void RouteTerrain::UpdateLeadIn() {
  // The road runs on, drawn only, for a stretch behind its start: a man lying near the start
  // brings the camera down to his height behind him, where it would otherwise look into the void
  // under the course's first edge. Nothing collides with it, so play is the same with or without.
  float step = parameterSpline.Evaluate(0).z;
  if (!(step > 0) || xMeshGridCount <= 0) return;
  // Rounded up, so the stretch is at least kLeadInLength: spacing 4 gives 8 steps, 32 long.
  int rows = (int)std::ceil(kLeadInLength / step);
  Vector3 start = routeSpline.Evaluate(0);
  // Normalised so that k * step below is a true distance, whatever the derivative's length.
  Vector3 back = -routeSpline.EvaluateDerivative(0).Normalized();
  Quaternion pose = PoseAt(0);
  std::vector<Vector3> vertices;
  std::vector<Vector2> uvs;
  std::vector<int> triangles;
  // Runs from the far end to the start, so rows follow the road's direction and the quads face the
  // same way. At k = 0 the position, pose, noise and v equal those of the road's first row, so the
  // two meshes meet without a seam.
  for (int k = rows; k >= 0; --k) {
    AddRow(vertices, uvs, start + back * (k * step), pose, -k * step, -k * step * uvScale);
    if (k < rows) AddQuads(triangles, rows - k);
  }
  // Mesh and child node are kept and refilled on a rebuild, so no second lead-in appears.
  if (!leadInMesh) leadInMesh = std::make_shared<Mesh>("RouteTerrainLeadIn");
  Fill(*leadInMesh, std::move(vertices), std::move(uvs), triangles);
  if (!leadInRenderer) leadInRenderer = GetNode()->AddChild("LeadIn")->AddComponent<MeshRenderer>();
  leadInRenderer->SetMesh(leadInMesh);
  leadInRenderer->SetSharedMaterials(meshRenderer->SharedMaterials());
}

float RouteTerrain::GetParameterizedPosition(Vector3 worldPoint) const {
  float t;
  routeSpline.FindNearest(t, worldPoint, 64);
  return t;
}

Vector3 RouteTerrain::GetStartDirection() const { return routeSpline.EvaluateDerivative(0); }

Vector3 RouteTerrain::GetRoadCenter(float t) const { return routeSpline.Evaluate(t); }

float RouteTerrain::GetRoadWidth(float t) const {
  Vector3 prm = parameterSpline.Evaluate(t);
  float a = prm.x * Mathf::Deg2Rad, w = prm.y;
  // The straight distance between the road's edges, not the arc length, and without noise. Width
  // 128 over 180 degrees gives about 81.5; at 360 degrees the edges meet and it is 0.
  return 2.0f * (w / a) * std::sin(a / 2.0f);
}

float RouteTerrain::GetProgress(float t) const {
  float end = routeSpline.EndTime();
  // A course of one point has no length: the player stands at its end.
  return end > 0 ? t / end : 1.0f;
}

Quaternion RouteTerrain::CalcInterpolatedPose(Vector3 worldPoint, float t) const {
  // The forward direction depends on the world point as well as t, while up is taken from the
  // curve at t alone.
  return Quaternion::LookRotation(routeSpline.CalcDerivativeField(worldPoint, t, 128), upVectorSpline.Evaluate(t));
}
