#pragma once
// The course of a level: a road along a smooth curve through the RouteTerrainPoint children, built
// into one mesh (also its collision shape) whose cross-section is a noise-roughened circular arc.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Mesh.h"
#include "engine/Serialization.h"
#include "engine/physics/TriangleMeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/terrain/ITerrain.h"
#include "math/ConstSpline1d.h"
#include "math/LinearSpline3d.h"
#include "math/NaturalCubicSpline.h"
#include "math/PerlinNoise.h"
#include "math/PlateauCubicSpline.h"

class RouteTerrainPoint;

class RouteTerrain : public Component, public ITerrain {
 public:
  MeshRenderer* meshRenderer = nullptr;
  TriangleMeshCollider* collider = nullptr;
  float persistence = 0.5f;
  int octaves = 48;
  int tableResolution = 16;
  float tableWorldSize = 512;
  int xMeshGridCount = 128;
  float yScale = 10;
  float uvScale = 1;
  // Seed of the noise gradients, so that a course looks and plays the same every time.
  int noiseSeed = 1;
  // Colour of the default material, used when nobody set one.
  Color color{0.55f, 0.5f, 0.42f, 1};

  template <class V>
  void Fields(V& v) {
    v("meshRenderer", meshRenderer);
    v("collider", collider);
    v("persistence", persistence);
    v("octaves", octaves);
    v("tableResolution", tableResolution);
    v("tableWorldSize", tableWorldSize);
    v("xMeshGridCount", xMeshGridCount);
    v("yScale", yScale);
    v("uvScale", uvScale);
    v("noiseSeed", noiseSeed);
    v("color", color);
  }
  TW_FIELDS(RouteTerrain)

  // Why the course cannot be built ("" when it can): a setting or a point's setting outside its
  // allowed range (named with its value and the range), fewer than two points, or no length.
  // ManualStart raises the same text as std::invalid_argument.
  std::string CheckSettings() const;

  // Ranges of the settings; beyond them the build hangs, runs out of memory or makes no course.
  static constexpr int kMaxOctaves = 64;
  static constexpr int kMaxTableResolution = 1024;
  static constexpr int kMaxXMeshGridCount = 1024;
  static constexpr float kMinTangentGridSize = 0.01f;
  static constexpr float kMaxExtent = 10000;

  void ManualStart(bool zFlipped) override;
  void SetMaterial(std::shared_ptr<Material> material) override;
  float GetParameterizedPosition(Vector3 worldPoint) const override;
  Vector3 GetStartDirection() const override;
  Vector3 GetRoadCenter(float parameterizedPosition) const override;
  float GetRoadWidth(float parameterizedPosition) const override;
  float GetProgress(float parameterizedPosition) const override;
  Quaternion CalcInterpolatedPose(Vector3 worldPoint, float parameterizedPosition) const override;

  const std::shared_ptr<Mesh>& GetMesh() const { return mesh; }
  const NaturalCubicSpline& RouteSpline() const { return routeSpline; }

  // Depth first in child order; points on inactive nodes are left out and their renderers hidden.
  static void CollectPoints(std::vector<RouteTerrainPoint*>& points, Node* node);
  void MakeSplines(bool zFlipped);
  void UpdateMesh();

  // The coarse surface's grid: columns of the mesh taken, and the longest cell along the road
  // (rows farther apart than this are all taken).
  static constexpr int kCoarseColumnStep = 4;
  static constexpr float kCoarseRowLength = 2.3f;

  // Length of the drawn-only road behind the start.
  static constexpr float kLeadInLength = 30;
  // The drawn-only road behind the start (null before the course is built or without a renderer).
  const std::shared_ptr<Mesh>& GetLeadInMesh() const { return leadInMesh; }

 private:
  // One cross-section of (xMeshGridCount + 1) vertices about the curve point p, shaped by the
  // settings and noise at curve time s (settings taken at the start for s < 0); returns the rows'
  // spacing there.
  float AddRow(std::vector<Vector3>& vertices, std::vector<Vector2>& uvs, Vector3 p, Quaternion pose, float s,
               float v) const;
  // The two triangles of one grid cell from its corners' vertex indices, turned as the mesh's.
  static void AddCell(std::vector<int>& triangles, int prevLeft, int prevRight, int curLeft, int curRight);
  // The two triangles per grid cell between row - 1 and row.
  void AddQuads(std::vector<int>& triangles, int row) const;
  // The collider's coarse surface, which loose obstacles meet instead of the drawn mesh: every
  // kCoarseColumnStep-th column of the grid and rows at most kCoarseRowLength apart, through the
  // mesh's own vertices and with its gaps, from the rows' curve times and whether each row has
  // quads towards the one before.
  std::vector<int> CoarseTriangles(const std::vector<float>& rowTimes, const std::vector<bool>& quadsBefore) const;
  Quaternion PoseAt(float s) const;
  void UpdateLeadIn();

  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Mesh> leadInMesh;
  MeshRenderer* leadInRenderer = nullptr;
  std::unique_ptr<PerlinNoise> perlinNoise;
  NaturalCubicSpline routeSpline;
  PlateauCubicSpline parameterSpline;
  PlateauCubicSpline parameterSpline2;
  ConstSpline1d gapSpline;
  LinearSpline3d upVectorSpline;
};
