#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <filesystem>

#include "engine/Node.h"
#include "engine/RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"

namespace {
std::shared_ptr<Material> Mat(const char* shader, Color base, Color emission = Color::black()) {
  auto m = std::make_shared<Material>(shader);
  m->SetColor("_BaseColor", base);
  m->SetColor("_EmissionColor", emission);
  return m;
}

struct Scene {
  std::unique_ptr<Node> root = std::make_unique<Node>("Root");
  Camera* camera = nullptr;
  RenderSettings* settings = nullptr;

  explicit Scene(Vector3 cameraPosition = {0, 0, -5}, Quaternion cameraRotation = Quaternion::identity()) {
    Node* c = root->AddChild("Camera");
    c->localPosition = cameraPosition;
    c->localRotation = cameraRotation;
    camera = c->AddComponent<Camera>();
    camera->backgroundColor = Color::black();
    settings = root->AddComponent<RenderSettings>();
    settings->ambientLight = Color(0.1f, 0.1f, 0.1f);
  }
  Node* Add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, Vector3 position,
            Vector3 scale = Vector3::one()) {
    Node* n = root->AddChild("Shape");
    n->localPosition = position;
    n->localScale = scale;
    auto* r = n->AddComponent<MeshRenderer>();
    r->SetMesh(std::move(mesh));
    r->SetSharedMaterial(std::move(material));
    return n;
  }
  Light* Sun(Quaternion rotation, bool shadows = true) {
    Node* n = root->AddChild("Sun");
    n->localRotation = rotation;
    auto* l = n->AddComponent<Light>();
    l->shadows = shadows;
    return l;
  }
};

class RendererTest : public RenderTestBase {};
}  // namespace

// Our axes are left-handed: looking along +z with y up, +x must be on the right of the picture.
TEST_F(RendererTest, PositiveXAppearsOnTheRight) {
  Scene s;
  s.Add(PrimitiveMeshes::Box(), Mat("Unlit", Color(1, 0, 0)), {1.5f, 0, 0});
  s.Add(PrimitiveMeshes::Box(), Mat("Unlit", Color(0, 0, 1)), {-1.5f, 0, 0});
  s.Add(PrimitiveMeshes::Box(Vector3(0.4f, 0.4f, 0.4f)), Mat("Unlit", Color(0, 1, 0)), {0, 1.5f, 0});
  RenderScene(s.root.get(), s.camera);
  Color right = Pixel(kWidth * 3 / 4, kHeight / 2), left = Pixel(kWidth / 4, kHeight / 2);
  EXPECT_GT(right.r, 0.9f);
  EXPECT_LT(right.b, 0.1f);
  EXPECT_GT(left.b, 0.9f);
  EXPECT_LT(left.r, 0.1f);
  // +y is up: the green box is in the upper half (image rows start at the top).
  Vector3 p = s.camera->WorldToScreenPoint({0, 1.5f, 0});
  EXPECT_GT(Pixel((int)p.x, kHeight - 1 - (int)p.y).g, 0.9f);
  EXPECT_LT(kHeight - 1 - (int)p.y, kHeight / 2);
}

TEST_F(RendererTest, LitSideIsBrighterThanTheSideAwayFromTheLight) {
  Scene s;
  s.Add(PrimitiveMeshes::Sphere(1.0f, 32, 16), Mat("Lit", Color(0.8f, 0.8f, 0.8f)), {0, 0, 0});
  s.Sun(Quaternion::Euler(0, -90, 0), false);  // travels along -x: lights the +x side
  RenderScene(s.root.get(), s.camera);
  Vector3 c = s.camera->WorldToScreenPoint({0, 0, 0});
  int y = kHeight - 1 - (int)c.y;
  float lit = Luminance(Pixel((int)c.x + 12, y)), dark = Luminance(Pixel((int)c.x - 12, y));
  EXPECT_GT(lit, dark + 0.3f) << "lit " << lit << " dark " << dark;
  EXPECT_NEAR(dark, 0.08f, 0.04f);  // only the ambient light reaches it
}

TEST_F(RendererTest, FacesOfABoxAreLitByTheirAngleToTheLight) {
  // The light comes from +x and slightly from the camera: the -z face (towards the camera) gets
  // a little light, a face turned towards +x gets more.
  Scene s({0, 0, -6});
  Node* box = s.Add(PrimitiveMeshes::Box(Vector3(2, 2, 2)), Mat("Lit", Color(1, 1, 1)), {0, 0, 0});
  box->localRotation = Quaternion::Euler(0, 30, 0);  // turns its +x face towards the camera
  s.Sun(Quaternion::LookRotation(Vector3(-1.0f, 0.0f, 0.3f)), false);
  RenderScene(s.root.get(), s.camera);
  Vector3 front = s.camera->WorldToScreenPoint(box->TransformPoint({0, 0, -1}));
  Vector3 side = s.camera->WorldToScreenPoint(box->TransformPoint({1, 0, 0}));
  float lf = Luminance(Pixel((int)front.x, kHeight - 1 - (int)front.y));
  float ls = Luminance(Pixel((int)side.x - 2, kHeight - 1 - (int)side.y));
  EXPECT_GT(ls, lf + 0.2f) << "side " << ls << " front " << lf;
}

TEST_F(RendererTest, ABoxShadowsTheGroundAndShadowsCanBeSwitchedOff) {
  Scene s({0, 8, 0}, Quaternion::Euler(90, 0, 0));  // looking straight down, +z at the top
  s.Add(PrimitiveMeshes::Plane(40), Mat("Lit", Color(0.8f, 0.8f, 0.8f)), {0, 0, 0});
  s.Add(PrimitiveMeshes::Box(), Mat("Lit", Color(0.8f, 0.8f, 0.8f)), {0, 2, 0});
  // Travelling down and towards +z, the light throws the box's shadow onto the ground at
  // z from about 0.4 to 1.9, where the box itself does not hide the ground from the camera.
  Light* sun = s.Sun(Quaternion::Euler(60, 0, 0));
  auto groundLuminance = [&](Vector3 world) {
    Vector3 p = s.camera->WorldToScreenPoint(world);
    return Luminance(Pixel((int)p.x, kHeight - 1 - (int)p.y));
  };
  RenderScene(s.root.get(), s.camera);
  float inShadow = groundLuminance({0, 0, 1.3f}), inLight = groundLuminance({3, 0, 1.3f});
  EXPECT_LT(inShadow, inLight - 0.3f) << "shadow " << inShadow << " light " << inLight;
  sun->shadows = false;
  RenderScene(s.root.get(), s.camera);
  EXPECT_NEAR(groundLuminance({0, 0, 1.3f}), inLight, 0.02f);
}

TEST_F(RendererTest, FogBlendsFarObjectsToTheFogColour) {
  Scene s;
  s.settings->fog = true;
  s.settings->fogMode = RenderSettings::FogMode::Linear;
  s.settings->fogStartDistance = 10;
  s.settings->fogEndDistance = 60;
  s.settings->fogColor = Color(0.2f, 0.9f, 0.3f);
  s.camera->farClipPlane = 500;
  Node* nearBox = s.Add(PrimitiveMeshes::Box(), Mat("Unlit", Color(1, 0, 0)), {0, -1.5f, 0});
  Node* farBox = s.Add(PrimitiveMeshes::Box(Vector3(30, 30, 1)), Mat("Unlit", Color(1, 0, 0)), {-25, 10, 100});
  Node* midBox = s.Add(PrimitiveMeshes::Box(Vector3(10, 10, 1)), Mat("Lit", Color(1, 0, 0)), {10, 0, 30});
  RenderScene(s.root.get(), s.camera);
  auto at = [&](Node* n) {
    Vector3 p = s.camera->WorldToScreenPoint(n->Position() - Vector3(0, 0, 0.5f));
    return Pixel((int)p.x, kHeight - 1 - (int)p.y);
  };
  Color n = at(nearBox), f = at(farBox), m = at(midBox);
  EXPECT_GT(n.r, 0.95f);  // in front of the fog's start
  EXPECT_NEAR(f.r, 0.2f, 0.01f);
  EXPECT_NEAR(f.g, 0.9f, 0.01f);
  // The middle box's face is 34.5 in front of the camera: 49% of the way from 10 to 60. Green
  // comes only from the fog, whatever the light does to the red surface below it.
  EXPECT_NEAR(s.settings->FogFactor(34.5f), 0.49f, 1e-6f);
  EXPECT_NEAR(m.g, 0.49f * 0.9f, 0.01f);
}

TEST_F(RendererTest, ExponentialFogMatchesItsFormula) {
  RenderSettings rs;
  rs.fog = true;
  rs.fogMode = RenderSettings::FogMode::Exponential;
  rs.fogDensity = 0.1f;
  EXPECT_NEAR(rs.FogFactor(10), 1 - std::exp(-1.0f), 1e-6f);
  rs.fogMode = RenderSettings::FogMode::ExponentialSquared;
  EXPECT_NEAR(rs.FogFactor(10), 1 - std::exp(-1.0f), 1e-6f);
  EXPECT_NEAR(rs.FogFactor(20), 1 - std::exp(-4.0f), 1e-6f);
  rs.fog = false;
  EXPECT_EQ(rs.FogFactor(1000), 0.0f);
}

TEST_F(RendererTest, EmissionShowsWithoutAnyLight) {
  Scene s;
  s.settings->ambientLight = Color::black();
  s.Add(PrimitiveMeshes::Box(Vector3(3, 3, 1)), Mat("Lit", Color(0, 0, 0), Color(1.0f, 0.5f, 0.0f)), {0, 0, 0});
  RenderScene(s.root.get(), s.camera);
  Color c = Pixel(kWidth / 2, kHeight / 2);
  EXPECT_NEAR(c.r, 1.0f, 0.01f);
  EXPECT_NEAR(c.g, 0.5f, 0.01f);
  EXPECT_NEAR(c.b, 0.0f, 0.01f);
}

TEST_F(RendererTest, InactiveNodesAndDisabledRenderersDoNotDraw) {
  Scene s;
  Node* a = s.Add(PrimitiveMeshes::Box(Vector3(3, 3, 1)), Mat("Unlit", Color(1, 1, 1)), {0, 0, 0});
  RenderScene(s.root.get(), s.camera);
  EXPECT_GT(Pixel(kWidth / 2, kHeight / 2).r, 0.9f);
  a->SetActive(false);
  RenderScene(s.root.get(), s.camera);
  EXPECT_LT(Pixel(kWidth / 2, kHeight / 2).r, 0.1f);
  a->SetActive(true);
  a->GetComponent<MeshRenderer>()->enabled = false;
  RenderScene(s.root.get(), s.camera);
  EXPECT_LT(Pixel(kWidth / 2, kHeight / 2).r, 0.1f);
  EXPECT_EQ(renderer->LastStats().drawCalls, 0);
}

TEST_F(RendererTest, CullingMaskHidesLayers) {
  Scene s;
  Node* a = s.Add(PrimitiveMeshes::Box(Vector3(3, 3, 1)), Mat("Unlit", Color(1, 1, 1)), {0, 0, 0});
  a->layer = 2;
  s.camera->cullingMask = ~(1 << 2);
  RenderScene(s.root.get(), s.camera);
  EXPECT_LT(Pixel(kWidth / 2, kHeight / 2).r, 0.1f);
}

TEST_F(RendererTest, EachSubMeshDrawsWithItsOwnMaterialAndOneWithoutIsSkipped) {
  Scene s;
  auto mesh = PrimitiveMeshes::Plane(2);  // faces +y; turn it towards the camera below
  std::vector<uint16_t> all = mesh->GetTriangles(0);
  std::vector<uint16_t> first(all.begin(), all.begin() + 3), second(all.begin() + 3, all.end());
  mesh->SetTriangles(std::span<const uint16_t>(first), 0);
  mesh->SetTriangles(std::span<const uint16_t>(second), 1);
  Node* n = s.Add(mesh, Mat("Unlit", Color(1, 0, 0)), {0, 0, 0}, {2, 1, 2});
  n->localRotation = Quaternion::Euler(-90, 0, 0);
  auto* r = n->GetComponent<MeshRenderer>();
  r->SetSharedMaterials({Mat("Unlit", Color(1, 0, 0)), Mat("Unlit", Color(0, 0, 1))});
  RenderScene(s.root.get(), s.camera);
  EXPECT_EQ(renderer->LastStats().drawCalls, 2);
  // One triangle red, the other blue: both colours on the screen.
  bool red = false, blue = false;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Color c = Pixel(x, y);
      red |= c.r > 0.9f && c.b < 0.1f;
      blue |= c.b > 0.9f && c.r < 0.1f;
    }
  EXPECT_TRUE(red && blue);
  r->SetSharedMaterials({Mat("Unlit", Color(1, 0, 0))});
  RenderScene(s.root.get(), s.camera);
  EXPECT_EQ(renderer->LastStats().drawCalls, 1);
}

TEST_F(RendererTest, AChangedMeshIsUploadedAgain) {
  Scene s;
  auto mesh = PrimitiveMeshes::Box(Vector3(1, 1, 1));
  s.Add(mesh, Mat("Unlit", Color(1, 1, 1)), {0, 0, 0});
  RenderScene(s.root.get(), s.camera);
  EXPECT_EQ(renderer->LastStats().meshUploads, 1);
  RenderScene(s.root.get(), s.camera);
  EXPECT_EQ(renderer->LastStats().meshUploads, 0);
  Vector3 probe = s.camera->WorldToScreenPoint({1.2f, 0, -0.5f});
  EXPECT_LT(Pixel((int)probe.x, kHeight / 2).r, 0.1f);
  std::vector<Vector3> wider = mesh->Vertices();
  for (auto& v : wider) v.x *= 3;
  mesh->SetVertices(wider);
  RenderScene(s.root.get(), s.camera);
  EXPECT_EQ(renderer->LastStats().meshUploads, 1);
  EXPECT_GT(Pixel((int)probe.x, kHeight / 2).r, 0.9f);
}

TEST_F(RendererTest, MaterialInstanceLeavesTheSharedMaterialAlone) {
  Scene s;
  auto shared = Mat("Unlit", Color(1, 0, 0));
  Node* a = s.Add(PrimitiveMeshes::Box(), shared, {-1.5f, 0, 0});
  s.Add(PrimitiveMeshes::Box(), shared, {1.5f, 0, 0});
  a->GetComponent<MeshRenderer>()->MaterialInstance()->SetColor("_BaseColor", Color(0, 0, 1));
  EXPECT_EQ(shared->GetColor("_BaseColor"), Color(1, 0, 0));
  RenderScene(s.root.get(), s.camera);
  EXPECT_GT(Pixel(kWidth / 4, kHeight / 2).b, 0.9f);
  EXPECT_GT(Pixel(kWidth * 3 / 4, kHeight / 2).r, 0.9f);
}

TEST_F(RendererTest, SavePngWritesAPictureOfTheRightSize) {
  Scene s;
  s.Add(PrimitiveMeshes::Box(Vector3(3, 3, 1)), Mat("Unlit", Color(1, 0, 0)), {1.5f, 0, 0});
  renderer->Render(s.root.get(), s.camera, kWidth, kHeight);
  std::string path = (std::filesystem::temp_directory_path() / "tw_render_test.png").string();
  ASSERT_TRUE(renderer->SavePng(path, kWidth, kHeight));
  int w = 0, h = 0, n = 0;
  uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  // Rows run from the top, so the red box stays on the right; the background stays black.
  const uint8_t* right = data + ((size_t)(h / 2) * w + w * 3 / 4) * 4;
  const uint8_t* left = data + ((size_t)(h / 2) * w + w / 8) * 4;
  EXPECT_GT(right[0], 240);
  EXPECT_LT(left[0], 10);
  EXPECT_EQ(left[3], 255);
  stbi_image_free(data);
  std::remove(path.c_str());
}

TEST_F(RendererTest, TransparentMaterialsBlendOverWhatIsBehind) {
  Scene s;
  auto glass = Mat("Unlit", Color(1, 0, 0, 0.5f));
  glass->transparent = true;
  s.Add(PrimitiveMeshes::Box(Vector3(2, 2, 0.1f)), glass, {0, 0, 0});  // drawn after the wall
  s.Add(PrimitiveMeshes::Box(Vector3(6, 6, 0.1f)), Mat("Unlit", Color(0, 0, 1)), {0, 0, 2});
  RenderScene(s.root.get(), s.camera);
  Color c = Pixel(kWidth / 2, kHeight / 2);
  EXPECT_NEAR(c.r, 0.5f, 0.02f);
  EXPECT_NEAR(c.b, 0.5f, 0.02f);
}

// A render scale below 1 draws the scene smaller and stretches it over the window: the picture is
// the same, with edges spread over several window pixels, and the camera still sees the window.
TEST_F(RendererTest, ARenderScaleDrawsSmallerAndStretches) {
  Scene s;
  s.Add(PrimitiveMeshes::Box(), Mat("Unlit", Color(1, 0, 0)), {0.3f, 0, 0});
  // Window pixels across the box's left edge that are neither background nor box.
  auto edgeWidth = [&] {
    int partial = 0;
    for (int x = 0; x < kWidth; ++x) {
      float r = Pixel(x, kHeight / 2).r;
      partial += r > 0.05f && r < 0.95f;
    }
    return partial;
  };
  RenderScene(s.root.get(), s.camera);
  int sharp = edgeWidth();
  Color centre = Pixel(kWidth / 2 + 10, kHeight / 2);
  renderer->SetRenderScale(0.25f);
  RenderScene(s.root.get(), s.camera);
  renderer->SetRenderScale(0);
  // The camera's screen is still the window, so that taps and widgets meet what is drawn there.
  EXPECT_EQ(s.camera->PixelWidth(), kWidth);
  EXPECT_EQ(s.camera->PixelHeight(), kHeight);
  int stretched = edgeWidth();
  EXPECT_LE(sharp, 2);
  EXPECT_GE(stretched, 4);
  EXPECT_NEAR(Pixel(kWidth / 2 + 10, kHeight / 2).r, centre.r, 0.05f);
  // Back to the quality settings' scale (1): sharp again.
  RenderScene(s.root.get(), s.camera);
  EXPECT_EQ(edgeWidth(), sharp);
}
