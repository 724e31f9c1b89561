/*
 * Draws a node tree through cameras with OpenGL, using one light and one shadow map. RenderCameras
 * sorts the enabled cameras and hands them to Render, which may redirect the picture to a smaller
 * offscreen target before RenderScene does the work. RenderScene collects draw items, uploading
 * new or changed meshes on the way, fills the shadow map, then draws opaque and transparent items.
 * These steps share the item lists, the mesh cache and the frame counter, so their order matters:
 * the shadow pass reads the collected opaque list, and eviction must wait until the items are
 * drawn.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include "engine/render/GL.h"
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Window.h"

namespace {
constexpr int kBaseMapUnit = 0;
constexpr int kShadowMapUnit = 1;
// Each tap takes four floats, so the uniform buffer holds 256 * 16 = 4096 bytes. Blit drops taps
// beyond this count and fills missing ones with zeros.
constexpr int kBlurSampleCount = 256;
// A mesh not drawn for this many frames loses its GPU copy (it may have been destroyed).
constexpr uint64_t kEvictAfterFrames = 300;

// Finds the first enabled T under root, or null. T is deduced from the out parameter, so callers
// just pass the pointer they want filled.
template <class T>
void First(Node* root, T*& out) {
  out = nullptr;
  if (!root) return;
  for (T* c : root->GetComponentsInChildren<T>())
    if (c->enabled) {
      out = c;
      return;
    }
}
}  // namespace

// Searches upward from the executable's folder first and then from the working directory. A folder
// counts only if it contains Lit.frag; an empty string means that nothing was found.
std::string Renderer::FindShaderDirectory() {
  namespace fs = std::filesystem;
  std::vector<fs::path> starts;
  if (char* base = SDL_GetBasePath()) {
    starts.emplace_back(base);
    SDL_free(base);
  }
  std::error_code ec;
  // The error_code overloads do not throw: a failed lookup gives an empty path, which the loop
  // below skips.
  starts.push_back(fs::current_path(ec));
  for (fs::path dir : starts) {
    for (int up = 0; up < 8 && !dir.empty(); ++up) {
      fs::path candidate = dir / "assets" / "Shaders";
      if (fs::exists(candidate / "Lit.frag", ec)) return candidate.string();
      // The root folder is its own parent, so the climb ends here.
      if (dir == dir.parent_path()) break;
      dir = dir.parent_path();
    }
  }
  return "";
}

std::unique_ptr<Renderer> Renderer::Create(const Window& window, const std::string& shaderDirectory) {
  std::string dir = shaderDirectory.empty() ? FindShaderDirectory() : shaderDirectory;
  if (dir.empty()) {
    Log::Error("Renderer: no assets/Shaders folder found near the executable or the working directory");
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer());
  // Stored before the shaders load, because the destructor compares it if loading fails and r is
  // dropped.
  r->generation = Window::ContextGeneration();
  if (!r->LoadShaders(dir, window.GlslVersion())) return nullptr;
  r->white = std::make_unique<Texture2D>(1, 1);
  r->white->mipMaps = false;
  r->white->SetName("White");
  glGenVertexArrays(1, &r->emptyVao);
  glGenBuffers(1, &r->blurUbo);
  glBindBuffer(GL_UNIFORM_BUFFER, r->blurUbo);
  glBufferData(GL_UNIFORM_BUFFER, kBlurSampleCount * 16, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  // A 1 x 1 map gives RenderScene a depth texture to bind, and uShadowTexel a size to divide by,
  // before any light has cast shadows.
  r->EnsureShadowMap(1);
  return r;
}

bool Renderer::LoadShaders(const std::string& dir, const std::string& version) {
  lit = Shader::Load(dir, "Lit.vert", "Lit.frag", version);
  unlit = Shader::Load(dir, "Lit.vert", "Unlit.frag", version);
  shadowCaster = Shader::Load(dir, "Shadow.vert", "Shadow.frag", version);
  blit = Shader::Load(dir, "Blit.vert", "Blit.frag", version);
  blur = Shader::Load(dir, "Blit.vert", "Blur.frag", version);
  if (!lit || !unlit || !shadowCaster || !blit || !blur) return false;
  // Sampler units never change, so they are set once per program. The two samplers need different
  // units, because GL rejects draws where samplers of different types share one.
  for (Shader* s : {lit.get(), unlit.get(), blit.get(), blur.get()}) {
    s->Use();
    s->Set("_BaseMap", kBaseMapUnit);
    s->Set("uShadowMap", kShadowMapUnit);
  }
  GLuint block = glGetUniformBlockIndex(blur->Program(), "BlurSamples");
  // Binding point 0 is the one Blit attaches blurUbo to.
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(blur->Program(), block, 0);
  glUseProgram(0);
  return true;
}

Renderer::~Renderer() {
  // If the context is gone its objects went with it, and the same numbers may now name objects of
  // another context.
  if (!Window::ContextAlive(generation)) return;
  for (auto& [mesh, g] : meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  if (shadowTexture) glDeleteTextures(1, &shadowTexture);
  if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
  if (blurUbo) glDeleteBuffers(1, &blurUbo);
}

// Returns the GPU copy of the mesh, refreshing it only when needed. The cache is keyed by address:
// the id tells a new mesh at a reused address from the old one, and the version reveals edits. The
// frame stamp is set even on a cache hit, which keeps a mesh in use from being evicted.
Renderer::GpuMesh* Renderer::Upload(const Mesh& mesh) {
  GpuMesh& g = meshes[&mesh];
  g.lastUsedFrame = frame;
  if (g.vao && g.id == mesh.Id() && g.version == mesh.Version()) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.id = mesh.Id();
  g.version = mesh.Version();
  ++stats.meshUploads;

  size_t n = (size_t)mesh.VertexCount();
  // Missing attributes get harmless constants, so every mesh uses the same vertex layout.
  std::vector<Vector3> normals = mesh.Normals().size() == n ? mesh.Normals() : std::vector<Vector3>(n, Vector3::up());
  std::vector<Vector2> uv = mesh.Uv().size() == n ? mesh.Uv() : std::vector<Vector2>(n, Vector2::zero());
  std::vector<Color32> colors =
      mesh.Colors().size() == n ? mesh.Colors() : std::vector<Color32>(n, Color32(255, 255, 255, 255));
  // The attributes lie one after another in a single buffer. With tightly packed types, 4 vertices
  // take 48 bytes of positions, 48 of normals, 32 of UVs and 16 of colours, so the normals start
  // at 48, the UVs at 96 and the colours at 128.
  size_t posBytes = n * sizeof(Vector3), normalBytes = n * sizeof(Vector3), uvBytes = n * sizeof(Vector2);
  size_t colorBytes = n * sizeof(Color32);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(posBytes + normalBytes + uvBytes + colorBytes), nullptr, GL_STATIC_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)posBytes, mesh.Vertices().data());
  glBufferSubData(GL_ARRAY_BUFFER, (GLintptr)posBytes, (GLsizeiptr)normalBytes, normals.data());
  glBufferSubData(GL_ARRAY_BUFFER, (GLintptr)(posBytes + normalBytes), (GLsizeiptr)uvBytes, uv.data());
  glBufferSubData(GL_ARRAY_BUFFER, (GLintptr)(posBytes + normalBytes + uvBytes), (GLsizeiptr)colorBytes,
                  colors.data());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), (void*)0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), (void*)posBytes);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vector2), (void*)(posBytes + normalBytes));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Color32), (void*)(posBytes + normalBytes + uvBytes));

  std::vector<uint16_t> indices;
  g.subMeshes.clear();
  for (int s = 0; s < mesh.SubMeshCount(); ++s) {
    const auto& t = mesh.GetTriangles(s);
    // Holds the byte offset and index count of the range. Sub-meshes of 36 and 6 indices become
    // (0, 36) and (72, 6).
    g.subMeshes.emplace_back(indices.size() * sizeof(uint16_t), (int)t.size());
    indices.insert(indices.end(), t.begin(), t.end());
  }
  // The vertex array records this binding, so it must be made before the vertex array is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  return &g;
}

// Draw items point into this cache, so it may run only when the current items are no longer
// needed. It never touches the Mesh behind the key, which may already be destroyed.
void Renderer::EvictUnused() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (frame - it->second.lastUsedFrame > kEvictAfterFrames) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
}

// Rebuilds both item lists for one camera, with one item per drawable sub-mesh. There is no
// frustum test; renderers are skipped when disabled, without vertices or on a layer the camera
// culls. Later passes use the GPU copies and matrices stored here.
void Renderer::CollectDrawItems(Node* root, const Camera& camera) {
  opaque.clear();
  transparent.clear();
  if (!root) return;
  Matrix4x4 view = camera.WorldToCameraMatrix();
  for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
    Mesh* mesh = r->GetMesh();
    Node* node = r->GetNode();
    if (!r->enabled || !mesh || mesh->VertexCount() == 0 || camera.CullsLayer(node->layer)) continue;
    GpuMesh* g = Upload(*mesh);
    Matrix4x4 model = node->LocalToWorldMatrix();
    float depth = view.MultiplyPoint3x4(model.MultiplyPoint3x4(mesh->BoundsCenter())).z;
    for (int s = 0; s < (int)g->subMeshes.size(); ++s) {
      const Material* m = r->MaterialForSubMesh(s);
      if (!m || g->subMeshes[s].second == 0) continue;
      (m->transparent ? transparent : opaque).push_back({r, g, s, m, model, depth});
    }
  }
  // Blended surfaces do not write depth, so their order decides the result. The sort uses the
  // view-space z of each bounds centre, and ties keep their tree order.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
}

// Reallocates the storage only when the resolution changes, keeping the texture and framebuffer
// names. When it does so it leaves framebuffer 0 bound, so callers bind their own target
// afterwards.
void Renderer::EnsureShadowMap(int resolution) {
  if (shadowTexture && shadowSize == resolution) return;
  if (!shadowTexture) {
    glGenTextures(1, &shadowTexture);
    glGenFramebuffers(1, &shadowFbo);
  }
  shadowSize = resolution;
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling then returns the result of a depth comparison instead of the depth, and linear
  // filtering blends neighbouring results.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  // The framebuffer has depth only, so colour drawing and reading are switched off.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("Renderer: the shadow map framebuffer is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Fits an orthographic light view around the shadowed part of the camera's view and draws the
// opaque casters into it. The setup comes back untouched, with its defaults, if the light casts no
// shadows, the resolution is not positive or the camera has no node. It leaves the shadow
// framebuffer, its viewport and disabled culling behind, which RenderScene then replaces.
Renderer::ShadowSetup Renderer::RenderShadowMap(const Light& light, const Camera& camera) {
  ShadowSetup setup;
  const Node* camNode = camera.GetNode();
  if (!light.shadows || shadowMapResolution <= 0 || !camNode) return setup;
  EnsureShadowMap(shadowMapResolution);

  // Bound the part of the view that gets shadows with a sphere, so that the map's extent does
  // not change as the camera turns, and move it in whole texels, so that edges do not crawl.
  float nearD = camera.nearClipPlane, farD = std::fmin(camera.farClipPlane, shadowDistance);
  float ty = camera.orthographic ? 0.0f : std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 camToWorld = Matrix4x4::TRS(camNode->Position(), camNode->Rotation(), Vector3::one());
  Quaternion lightRot = light.GetNode()->Rotation();
  // Rotation only: the light's position plays no part, and the corners below are measured along
  // the light's axes.
  Matrix4x4 worldToLight = Matrix4x4::Rotate(Quaternion::Inverse(lightRot));
  std::vector<Vector3> corners;
  for (float d : {nearD, farD}) {
    // Half height and half width of the view at depth d. With a 60 degree field of view, d = 10
    // and an aspect of 2, hy is about 5.77 and hx about 11.55.
    float hy = camera.orthographic ? camera.orthographicSize : d * ty, hx = hy * camera.Aspect();
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f})
        corners.push_back(worldToLight.MultiplyPoint3x4(camToWorld.MultiplyPoint3x4({sx * hx, sy * hy, d})));
  }
  Vector3 center;
  for (auto& c : corners) center += c;
  center /= (float)corners.size();
  float radius = 0;
  for (auto& c : corners) radius = std::fmax(radius, Vector3::Distance(c, center));
  // Rounding up to sixteenths hides float noise that would otherwise change the texel size from
  // frame to frame: 10.03 becomes 161 / 16 = 10.0625.
  radius = std::ceil(radius * 16.0f) / 16.0f;
  float texel = 2.0f * radius / (float)shadowSize;
  // With a radius of 64 and a 2048 map, a texel is 128 / 2048 = 0.0625 units, so a centre at 3.1
  // moves to 49 * 0.0625 = 3.0625.
  center.x = std::floor(center.x / texel) * texel;
  center.y = std::floor(center.y / texel) * texel;
  // Casters up to this far behind the shadowed region (towards the light) still cast into it.
  float behind = std::fmax(radius, 50.0f);
  // A radius of 20 gives 50 units of extra room, so the range runs from center.z - 70 to center.z
  // + 20.
  float zNear = center.z - radius - behind, zFar = center.z + radius;
  Matrix4x4 proj = Matrix4x4::Ortho(center.x - radius, center.x + radius, center.y - radius, center.y + radius, zNear, zFar);
  setup.on = true;
  setup.lightMatrix = proj * worldToLight;
  // Turns a bias in world units into a fraction of the map's depth range, while the normal bias
  // below scales with the texel size.
  setup.depthBias = light.shadowBias / (zFar - zNear);
  setup.normalBias = light.shadowNormalBias * texel;
  setup.strength = Mathf::Clamp01(light.shadowStrength);

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);  // thin single-sided casters (blades, cut caps) must cast too
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  shadowCaster->Use();
  // Transparent items are in the other list and so cast no shadow.
  for (const DrawItem& item : opaque) {
    if (!item.renderer->castShadows) continue;
    shadowCaster->Set("uLightModel", setup.lightMatrix * item.model);
    glBindVertexArray(item.mesh->vao);
    auto [offset, count] = item.mesh->subMeshes[item.subMesh];
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, (void*)offset);
    ++stats.shadowCasters;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  return setup;
}

// Sets what stays the same for all items of one camera. RenderScene calls it for both scene
// shaders before drawing, so switching between them later needs only Use.
void Renderer::SetFrameUniforms(Shader& s, const Camera& camera, const Light* light, const RenderSettings* settings,
                                const ShadowSetup& shadow) {
  s.Use();
  s.Set("uView", camera.WorldToCameraMatrix());
  s.Set("uProjection", camera.ProjectionMatrix());
  s.Set("uCameraPosition", camera.GetNode() ? camera.GetNode()->Position() : Vector3::zero());
  if (light) {
    Color c = light->color * light->intensity;
    // Negated, so the shader gets the direction towards the light.
    s.Set("uLightDirection", -light->Direction().Normalized());
    s.Set("uLightColor", Vector3(c.r, c.g, c.b));
  } else {
    s.Set("uLightDirection", Vector3::up());
    s.Set("uLightColor", Vector3::zero());
  }
  // Without a settings component the scene gets the class defaults: no fog and the default ambient
  // colour.
  RenderSettings defaults;
  const RenderSettings& rs = settings ? *settings : defaults;
  s.Set("uAmbient", Vector3(rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b));
  s.Set("uFogMode", rs.fog ? (int)rs.fogMode : 0);
  s.Set("uFogParams", Vector3(rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity));
  s.Set("uFogColor", Vector3(rs.fogColor.r, rs.fogColor.g, rs.fogColor.b));
  s.Set("uLightMatrix", shadow.lightMatrix);
  s.Set("uShadowStrength", shadow.strength);
  s.Set("uShadowBias", Vector2(shadow.depthBias, shadow.normalBias));
  s.Set("uShadowTexel", Vector2(1.0f / (float)shadowSize, 1.0f / (float)shadowSize));
}

void Renderer::SetMaterialUniforms(Shader& s, const Material& m) {
  for (auto& [name, c] : m.Colors()) s.Set(name, c);
  for (auto& [name, f] : m.Floats()) s.Set(name, f);
  Texture* baseMap = m.GetTexture("_BaseMap");
  // The unit is selected before GlTexture is called, since a texture may bind itself while being
  // created and must not displace the shadow map on its unit.
  glActiveTexture(GL_TEXTURE0 + kBaseMapUnit);
  glBindTexture(GL_TEXTURE_2D, baseMap ? baseMap->GlTexture() : white->GlTexture());
}

// Any name other than "Unlit" is drawn with the lit shader.
Shader& Renderer::ShaderFor(const Material& m) { return m.shader == "Unlit" ? *unlit : *lit; }

// Expects s to be the program in use, with its frame uniforms already set.
void Renderer::Draw(const DrawItem& item, Shader& s, bool shadowOn) {
  s.Set("uModel", item.model);
  // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2 halves
  // the normal's x.
  s.Set("uNormalMatrix", item.model.Inverse().Transpose());
  s.Set("uShadowEnabled", shadowOn && item.renderer->receiveShadows ? 1 : 0);
  SetMaterialUniforms(s, *item.material);
  glBindVertexArray(item.mesh->vao);
  auto [offset, count] = item.mesh->subMeshes[item.subMesh];
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, (void*)offset);
  ++stats.drawCalls;
  stats.triangles += count / 3;
}

// The size applies to the window only; a render texture sets the viewport from its own size.
bool Renderer::BindTarget(RenderTexture* target, int width, int height) {
  if (target) return target->BindForDrawing();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  return true;
}

void Renderer::ReleaseTarget(RenderTexture* target) {
  if (!target) return;
  target->ResolveAfterDrawing();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws directly when the camera has its own target or the scale is about 1. A positive
// renderScale overrides the quality setting. At 0.75, a 1366 x 768 window is drawn at 1025 x 576,
// rounded up.
void Renderer::Render(Node* sceneRoot, Camera* camera, int width, int height) {
  float scale = renderScale > 0 ? renderScale : QualitySettings::RenderScale();
  if (!camera || camera->targetTexture || scale >= 0.999f || scale <= 0) return RenderScene(sceneRoot, camera, width, height);
  // A smaller offscreen picture, stretched over the window by the copy pass.
  int w = std::max(1, (int)std::ceil(width * scale)), h = std::max(1, (int)std::ceil(height * scale));
  if (!scaledTarget || scaledTarget->GetDescriptor().width != w || scaledTarget->GetDescriptor().height != h) {
    RenderTexture::Descriptor d;
    d.width = w;
    d.height = h;
    d.useMipMap = false;
    scaledTarget = std::make_unique<RenderTexture>(d);
  }
  camera->targetTexture = scaledTarget.get();
  RenderScene(sceneRoot, camera, width, height);
  // The scaled target is internal and may be replaced at the next resize, so the camera must not
  // keep pointing at it.
  camera->targetTexture = nullptr;
  // The picture lands on the window: screen conversions (taps, widgets placed on the men) go on
  // in window pixels, not in those of the smaller picture.
  camera->SetPixelSize(width, height);
  Blit(scaledTarget.get(), nullptr, nullptr, width, height);
}

// Stats restart here, so they describe one camera's scene. The frame counter also advances once
// per call, so two cameras count as two frames for eviction.
void Renderer::RenderScene(Node* sceneRoot, Camera* camera, int width, int height) {
  stats = Stats{};
  ++frame;
  if (!camera) return;
  RenderTexture* target = camera->targetTexture;
  camera->SetPixelSize(target ? target->Width() : width, target ? target->Height() : height);

  Light* light = nullptr;
  RenderSettings* settings = nullptr;
  First(sceneRoot, light);
  First(sceneRoot, settings);
  CollectDrawItems(sceneRoot, *camera);

  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  ShadowSetup shadow;
  // Runs before the target is bound, because it changes the framebuffer and viewport.
  if (light) shadow = RenderShadowMap(*light, *camera);

  if (!BindTarget(target, width, height)) return;
  // glClear obeys the write masks, so both are opened first.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (camera->clearFlags == Camera::ClearFlags::SolidColor) {
    Color c = camera->backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (camera->clearFlags == Camera::ClearFlags::Depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // Our meshes wind clockwise as seen from the front (left-handed axes, as the mesh normals assume).
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  for (Shader* s : {lit.get(), unlit.get()}) SetFrameUniforms(*s, *camera, light, settings, shadow);

  // Remembers the program in use across both lists, so that Use is called only when the shader
  // changes.
  Shader* current = nullptr;
  auto drawAll = [&](const std::vector<DrawItem>& items) {
    for (const DrawItem& item : items) {
      Shader& s = ShaderFor(*item.material);
      if (&s != current) {
        s.Use();
        current = &s;
      }
      Draw(item, s, shadow.on);
    }
  };
  drawAll(opaque);
  if (!transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent items are still tested against opaque depth but do not hide one another. Writing
    // is switched back on below, as later depth clears need it.
    glDepthMask(GL_FALSE);
    drawAll(transparent);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  ReleaseTarget(target);
  // Checked every 64 frames: a mesh last used in frame 10 survives the check at 256 and goes at
  // 320, when its age is 310.
  if (frame % 64 == 0) EvictUnused();
}

void Renderer::RenderCameras(Node* sceneRoot, int width, int height) {
  if (!sceneRoot) return;
  std::vector<Camera*> cameras;
  for (Camera* c : sceneRoot->GetComponentsInChildren<Camera>())
    if (c->enabled) cameras.push_back(c);
  // Lower depths draw first, so cameras with higher depths land on top; equal depths keep their
  // tree order.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  for (Camera* c : cameras) Render(sceneRoot, c, width, height);
}

// Copies source over the whole target, or the window if target is null, optionally through a
// material. Depth testing is switched on again at the end, but culling and blending stay off.
void Renderer::Blit(Texture* source, RenderTexture* target, const Material* material, int width, int height) {
  if (!BindTarget(target, width, height)) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  bool isBlur = material && material->shader == "Blur";
  Shader& s = isBlur ? *blur : *blit;
  s.Use();
  // A neutral tint first, which the material's own colours may then replace.
  s.Set("_BaseColor", Color::white());
  if (material) SetMaterialUniforms(s, *material);
  // Bound after the material's uniforms, which put the material's base map on this unit; the
  // source must win.
  glActiveTexture(GL_TEXTURE0 + kBaseMapUnit);
  glBindTexture(GL_TEXTURE_2D, source ? source->GlTexture() : white->GlTexture());
  if (isBlur) {
    std::vector<Vector4> taps(kBlurSampleCount, Vector4::zero());
    if (const auto* given = material->GetVectorArray("_Samples"))
      std::copy_n(given->begin(), std::min(given->size(), taps.size()), taps.begin());
    glBindBuffer(GL_UNIFORM_BUFFER, blurUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, (GLsizeiptr)(taps.size() * sizeof(Vector4)), taps.data());
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, blurUbo);
  }
  // The vertex array has no attributes, so the vertex shader makes the three corners from the
  // vertex number alone. Core profiles still need one bound to draw.
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);
  glEnable(GL_DEPTH_TEST);
  ReleaseTarget(target);
}

// Reads the window's back buffer, rows from the top, and leaves rgba unchanged on failure. Call it
// before the buffers are swapped, as their contents are undefined afterwards.
bool Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  std::vector<uint8_t> raw((size_t)width * height * 4);
  // Errors left by earlier calls (ours or a library's) must not be taken for the read's own.
  while (glGetError() != GL_NO_ERROR) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return false;
  rgba.resize(raw.size());
  Texture::FlipRows(raw.data(), rgba.data(), (size_t)width * 4, height);
  return true;
}

// Writes the window's current picture as an RGBA file. It returns false, after logging the reason,
// if either the read or the write fails.
bool Renderer::SavePng(const std::string& path, int width, int height) {
  std::vector<uint8_t> rgba;
  if (!ReadPixels(width, height, rgba)) {
    Log::Error("Renderer: cannot read the back buffer for " + path);
    return false;
  }
  // The back buffer's alpha is whatever blending left there; a screenshot is opaque.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Error("Renderer: cannot write " + path);
    return false;
  }
  return true;
}
