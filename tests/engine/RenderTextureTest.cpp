/*
 * Draws into textures instead of the window and checks the bytes read back from them. The first
 * two tests share a scene with a red right half and a black left half, so one probe on each side
 * tells whether the picture arrived; the second also sends it through a blur material. The last
 * test copies a small image with Blit to check which way up it lands.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace {
class RenderTextureTest : public RenderTestBase {
 protected:
  // A red box on the right half of a black picture, seen from z = -5.
  void BuildScene() {
    Node* c = root.AddChild("Camera");
    c->localPosition = {0, 0, -5};
    camera = c->AddComponent<Camera>();
    camera->backgroundColor = Color::black();
    Node* box = root.AddChild("Box");
    box->localPosition = {2, 0, 0};
    // Scaled to 4 wide around x = 2, the box runs from x = 0 to 4, so its left edge lies on the
    // picture's centre line.
    box->localScale = {4, 8, 1};
    auto* r = box->AddComponent<MeshRenderer>();
    r->SetMesh(PrimitiveMeshes::Box());
    auto m = std::make_shared<Material>("Unlit");
    m->SetColor("_BaseColor", Color(1, 0, 0));
    r->SetSharedMaterial(m);
  }
  // Like Pixel, but for a buffer of any width; w must be the width of the texture that was read,
  // or rows are mixed up.
  static Color At(const std::vector<uint8_t>& rgba, int w, int x, int y) {
    const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
  Node root{"Root"};
  Camera* camera = nullptr;
};
}  // namespace

TEST_F(RenderTextureTest, ACameraDrawsIntoItsTargetTexture) {
  BuildScene();
  RenderTexture::Descriptor d;
  d.width = 64;
  d.height = 32;
  RenderTexture target(d);
  camera->targetTexture = &target;
  renderer->Render(&root, camera, kWidth, kHeight);
  EXPECT_EQ(camera->PixelWidth(), 64);  // the camera takes the texture's size, not the window's
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(target.ReadPixels(rgba));
  // Column 48 of 64 is in the middle of the right half, on the box; column 8 is far to the left,
  // on the background.
  EXPECT_GT(At(rgba, 64, 48, 16).r, 0.9f);
  EXPECT_LT(At(rgba, 64, 8, 16).r, 0.1f);
}

TEST_F(RenderTextureTest, BlurSumsWeightedTapsAndAddsTheColourOffset) {
  BuildScene();
  RenderTexture::Descriptor d;
  d.width = 64;
  d.height = 32;
  d.hdr = true;
  RenderTexture grabbed(d);
  camera->targetTexture = &grabbed;
  renderer->Render(&root, camera, kWidth, kHeight);

  RenderTexture::Descriptor bd;
  bd.width = 16;
  bd.height = 8;
  bd.depthBits = 0;
  bd.useMipMap = true;
  RenderTexture blurred(bd);
  Material blur("Blur");
  // Two taps of weight 0.25 at the same place: half the source's brightness. The colour offset
  // raises blue and makes the result opaque.
  std::vector<Vector4> taps(256, Vector4::zero());
  // The weight is in z. The other 254 entries stay zero and add nothing to the sum.
  taps[0] = {0, 0, 0.25f, 0};
  taps[1] = {0, 0, 0.25f, 0};
  blur.SetVectorArray("_Samples", taps);
  blur.SetColor("_ColorOffset", Color(0, 0, 0.2f, 255));
  renderer->Blit(&grabbed, &blurred, &blur);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(blurred.ReadPixels(rgba));
  Color right = At(rgba, 16, 13, 4), left = At(rgba, 16, 2, 4);
  // Red is 2 * 0.25 * 1 = 0.5, and blue comes from the offset alone.
  EXPECT_NEAR(right.r, 0.5f, 0.02f);
  EXPECT_NEAR(right.b, 0.2f, 0.02f);
  EXPECT_NEAR(left.r, 0.0f, 0.02f);
  // The offset's alpha of 255 is far above the range and reads back as 1.
  EXPECT_NEAR(left.a, 1.0f, 0.01f);
}

TEST_F(RenderTextureTest, ATextureShowsThroughBaseMapRightSideUp) {
  // Top half white, bottom half black (rows from the top), on a quad facing the camera.
  Texture2D image(4, 4, Color32(0, 0, 0, 255));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) image.SetPixel(x, y, Color32(255, 255, 255, 255));
  image.Apply();
  image.filterMode = Texture::FilterMode::Point;
  RenderTexture::Descriptor d;
  d.width = 32;
  d.height = 32;
  d.depthBits = 0;
  RenderTexture out(d);
  Material copy("Blit");
  renderer->Blit(&image, &out, &copy);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(out.ReadPixels(rgba));
  // Row 4 of 32 falls in image row 0 and row 28 in image row 3, so a flipped copy would swap the
  // two results.
  EXPECT_GT(At(rgba, 32, 16, 4).r, 0.9f);
  EXPECT_LT(At(rgba, 32, 16, 28).r, 0.1f);
}
