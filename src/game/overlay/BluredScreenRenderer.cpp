/*
 * Makes the blurred still in two halves that meet over one frame. CoRender copies the main camera,
 * hands the blur material a new tap table and raises `capturing`. RenderPending, called while that
 * frame is drawn, sees the flag and does the drawing; the coroutine then resumes and lowers it.
 * ManualStart has to come first, since it makes the textures and the random source that the taps
 * are drawn from.
 */
#include "game/overlay/BluredScreenRenderer.h"

#include <cmath>

#include "engine/render/Renderer.h"

BluredScreenRenderer::BluredScreenRenderer()
    : grabPassNode(std::make_unique<Node>("GrabPassCamera")),
      blurMaterial(std::make_shared<Material>("Blur", "Blur")),
      samples(kTapCount) {
  grabPassCamera = grabPassNode->AddComponent<Camera>();
  grabPassCamera->enabled = false;
}

BluredScreenRenderer::~BluredScreenRenderer() = default;

void BluredScreenRenderer::ManualStart(int screenWidth, int screenHeight) {
  // The constant seed makes the series of tap tables repeat from run to run.
  random = std::make_unique<Random32>(0);
  RenderTexture::Descriptor d;
  d.depthBits = 24;
  d.hdr = true;
  // Sizes round up: a width of 1125 at scale 0.5 gives 562.5, so 563.
  d.width = (int)std::ceil(screenTextureScale * (float)screenWidth);
  d.height = (int)std::ceil(screenTextureScale * (float)screenHeight);
  d.useMipMap = false;
  d.autoGenerateMips = false;
  grabbedTexture = std::make_shared<RenderTexture>(d);
  // The same descriptor is changed and used again for the blur target, which needs no depth
  // because it is only blitted into.
  d.depthBits = 0;
  d.hdr = false;
  d.width = (int)std::ceil(bluredTextureScale * (float)screenWidth);
  d.height = (int)std::ceil(bluredTextureScale * (float)screenHeight);
  d.useMipMap = true;
  d.autoGenerateMips = true;
  bluredTexture = std::make_shared<RenderTexture>(d);
  grabPassCamera->targetTexture = grabbedTexture.get();
  blurMaterial->SetTexture("_BaseMap", grabbedTexture);
}

// The offsets are fractions of each side, so the longer side gets the smaller one and the blur
// stays round in pixels. At aspect 2, sx is 0.0078125 / 2 = 0.00390625 and sy stays 0.0078125.
void BluredScreenRenderer::BuildSamples(float aspect) {
  float sx = aspect < 1 ? blurWidthNormalizedVmin : blurWidthNormalizedVmin / aspect;
  float sy = aspect < 1 ? blurWidthNormalizedVmin * aspect : blurWidthNormalizedVmin;
  constexpr float kTau = 6.2831855f;
  // Four groups of 8 rings by 8 sectors fill the 256 taps, with one random point in each cell so
  // that they spread evenly without a visible pattern. Group 1, ring 2, sector 3 lands at 64 + 16
  // + 3 = 83. The weight is brightness / 64, so each group adds up to brightness.
  for (int g = 0; g < 4; ++g)
    for (int ring = 0; ring < 8; ++ring)
      for (int sector = 0; sector < 8; ++sector) {
        float r = random->Range(ring * 0.125f, (ring + 1) * 0.125f);
        float theta = random->Range(sector * kTau * 0.125f, (sector + 1) * kTau * 0.125f);
        samples[64 * g + 8 * ring + sector] =
            Vector4(sx * (r * std::cos(theta)), sy * (r * std::sin(theta)), brightness * 0.015625f, 0);
      }
}

Co BluredScreenRenderer::CoRender(Camera* mainCamera) {
  // Before ManualStart, or without a main camera, this ends at once without waiting a frame.
  if (!grabbedTexture || !mainCamera) co_return;
  Node* from = mainCamera->GetNode();
  Node* to = grabPassCamera->GetNode();
  to->SetPositionAndRotation(from->Position(), from->Rotation());
  to->localScale = from->localScale;
  grabPassCamera->fieldOfView = mainCamera->fieldOfView;
  grabPassCamera->cullingMask = mainCamera->cullingMask;
  grabPassCamera->orthographic = mainCamera->orthographic;
  grabPassCamera->orthographicSize = mainCamera->orthographicSize;
  grabPassCamera->nearClipPlane = mainCamera->nearClipPlane;
  grabPassCamera->farClipPlane = mainCamera->farClipPlane;
  grabPassCamera->clearFlags = mainCamera->clearFlags;
  grabPassCamera->backgroundColor = mainCamera->backgroundColor;
  BuildSamples((float)grabbedTexture->Width() / (float)grabbedTexture->Height());
  blurMaterial->SetVectorArray("_Samples", samples);
  blurMaterial->SetColor("_ColorOffset", colorOffset);
  capturing = true;
  grabPassCamera->enabled = true;
  co_await NextFrame{};
  grabPassCamera->enabled = false;
  capturing = false;
}

void BluredScreenRenderer::RenderPending(Renderer& renderer, Node* levelRoot) {
  if (!capturing || !grabbedTexture) return;
  // The blur material reads the grabbed texture, so the level must be rendered before the blit.
  renderer.Render(levelRoot, grabPassCamera, grabbedTexture->Width(), grabbedTexture->Height());
  renderer.Blit(grabbedTexture.get(), bluredTexture.get(), blurMaterial.get());
}
