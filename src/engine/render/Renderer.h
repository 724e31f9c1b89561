#pragma once
// Draws a scene through a camera with OpenGL (shadow map, lit and unlit shaders, fog, ambient),
// plus full-screen passes into render textures (copy, blur) and screenshots.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Matrix4x4.h"

class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class Node;
class RenderSettings;
class RenderTexture;
class Shader;
class Texture;
class Texture2D;
class Window;

class Renderer {
 public:
  struct Stats {
    int drawCalls = 0;
    int triangles = 0;
    int shadowCasters = 0;
    int meshUploads = 0;
  };

  // Null (with a log line) when the shaders cannot be read or built. An empty directory means
  // FindShaderDirectory().
  static std::unique_ptr<Renderer> Create(const Window& window, const std::string& shaderDirectory = "");
  // The assets/Shaders folder found by walking up from the executable's folder and from the
  // working directory; "" when there is none.
  static std::string FindShaderDirectory();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws sceneRoot's active renderers as `camera` sees them, into the camera's target texture
  // when it has one, else into the window's back buffer of width x height pixels.
  void Render(Node* sceneRoot, Camera* camera, int width, int height);
  // Draws at this fraction of the window's size and stretches the picture over the window
  // (1: full size); QualitySettings' render scale when never set.
  void SetRenderScale(float scale) { renderScale = scale; }
  // Every enabled camera under sceneRoot, in increasing depth.
  void RenderCameras(Node* sceneRoot, int width, int height);
  // Draws `source` over the whole target (a render texture, or the back buffer when null) through
  // `material` ("Blur" uses its "_Samples" and "_ColorOffset"; anything else copies, tinted by
  // "_BaseColor"; null copies as it is).
  void Blit(Texture* source, RenderTexture* target, const Material* material, int width = 0, int height = 0);

  // The back buffer as 8-bit RGBA, rows from the top.
  static bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba);
  // Writes the back buffer as a PNG file (read before Swap); false with a log line on failure.
  bool SavePng(const std::string& path, int width, int height);

  // Side of the square shadow map; 0 switches shadows off.
  int shadowMapResolution = 2048;
  // How far in front of the camera shadows are drawn.
  float shadowDistance = 60.0f;
  const Stats& LastStats() const { return stats; }
  // Meshes with GPU copies at the moment (for tests and the debug view).
  int CachedMeshCount() const { return (int)meshes.size(); }

 private:
  float renderScale = 0;
  std::unique_ptr<RenderTexture> scaledTarget;
  struct GpuMesh {
    uint64_t id = 0;
    uint64_t version = 0;
    unsigned vao = 0, vbo = 0, ibo = 0;
    std::vector<std::pair<size_t, int>> subMeshes;  // byte offset and index count
    uint64_t lastUsedFrame = 0;
  };
  struct DrawItem {
    const MeshRenderer* renderer;
    GpuMesh* mesh;
    int subMesh;
    const Material* material;
    Matrix4x4 model;
    float depth;
  };
  struct ShadowSetup {
    bool on = false;
    Matrix4x4 lightMatrix = Matrix4x4::identity();
    float depthBias = 0, normalBias = 0, strength = 1;
  };

  Renderer() = default;
  void RenderScene(Node* sceneRoot, Camera* camera, int width, int height);
  bool LoadShaders(const std::string& directory, const std::string& versionLine);
  GpuMesh* Upload(const Mesh& mesh);
  void CollectDrawItems(Node* sceneRoot, const Camera& camera);
  ShadowSetup RenderShadowMap(const Light& light, const Camera& camera);
  void EnsureShadowMap(int resolution);
  void SetFrameUniforms(Shader& s, const Camera& camera, const Light* light, const RenderSettings* settings,
                        const ShadowSetup& shadow);
  void SetMaterialUniforms(Shader& s, const Material& m);
  void Draw(const DrawItem& item, Shader& s, bool shadowOn);
  Shader& ShaderFor(const Material& m);
  void EvictUnused();
  // The camera's or blit's target: a render texture, or the back buffer at width x height.
  bool BindTarget(RenderTexture* target, int width, int height);
  void ReleaseTarget(RenderTexture* target);

  std::unique_ptr<Shader> lit, unlit, shadowCaster, blit, blur;
  std::unique_ptr<Texture2D> white;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::vector<DrawItem> opaque, transparent;
  unsigned shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 0;
  unsigned emptyVao = 0, blurUbo = 0;
  unsigned generation = 0;
  uint64_t frame = 0;
  Stats stats;
};
