#pragma once
// Makes the blurred still of the level that the overlay screens show behind them: on request it
// renders the level once, as the main camera sees it, into a half-size texture, and blurs that
// into a quarter-size texture with mipmaps. Nothing of it runs between captures; without a
// renderer (headless) a capture only waits its frame.
#include <memory>
#include <vector>

#include "engine/Co.h"
#include "engine/Color.h"
#include "engine/Node.h"
#include "engine/Vector4.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "math/Random32.h"

class Renderer;

class BluredScreenRenderer {
 public:
  static constexpr int kTapCount = 256;

  float screenTextureScale = 0.5f;
  float bluredTextureScale = 0.25f;
  // Blur radius as a fraction of the grabbed texture's shorter side.
  float blurWidthNormalizedVmin = 0.0078125f;
  float brightness = 0.2f;
  // Added to the blurred colour; its alpha of 255 makes the still opaque.
  Color colorOffset{0, 0, 0, 255};

  BluredScreenRenderer();
  ~BluredScreenRenderer();

  // Creates the two textures at the screen's size of now; they keep that size for the run.
  void ManualStart(int screenWidth, int screenHeight);
  // Copies the main camera's view, scatters a fresh tap table, and waits the one frame in which
  // the capture is drawn.
  Co CoRender(Camera* mainCamera);
  // Called from the frame's drawing: performs a requested capture of `levelRoot`.
  void RenderPending(Renderer& renderer, Node* levelRoot);
  bool Capturing() const { return capturing; }

  std::shared_ptr<RenderTexture> Result() const { return bluredTexture; }
  std::shared_ptr<RenderTexture> Grabbed() const { return grabbedTexture; }
  void SetColorOffset(Color value) { colorOffset = value; }
  const std::vector<Vector4>& Samples() const { return samples; }
  // Fills the tap table for a grabbed texture of the given aspect (width / height).
  void BuildSamples(float aspect);

 private:
  std::unique_ptr<Node> grabPassNode;
  Camera* grabPassCamera = nullptr;
  std::shared_ptr<RenderTexture> grabbedTexture;
  std::shared_ptr<RenderTexture> bluredTexture;
  std::shared_ptr<Material> blurMaterial;
  std::unique_ptr<Random32> random;
  std::vector<Vector4> samples;
  bool capturing = false;
};
