#pragma once
// An offscreen colour target (with an optional depth buffer) that cameras draw into and
// materials sample, e.g. for a blurred still of the level behind an overlay.
#include <cstdint>
#include <vector>

#include "engine/render/Texture.h"

class RenderTexture : public Texture {
 public:
  struct Descriptor {
    int width = 256;
    int height = 256;
    int depthBits = 24;  // 0, 16 or 24
    bool hdr = false;    // half-float colour where the context can render to it
    bool useMipMap = false;
    bool autoGenerateMips = true;
  };
  explicit RenderTexture(const Descriptor& descriptor);
  ~RenderTexture() override;

  const Descriptor& GetDescriptor() const { return desc; }
  unsigned GlTexture() override;
  // Binds the target for drawing (framebuffer and viewport); false when it cannot be completed.
  bool BindForDrawing();
  // After drawing: regenerates the mip chain when the texture asks for it.
  void ResolveAfterDrawing();
  // Reads the colour back as 8-bit RGBA, rows from the top.
  bool ReadPixels(std::vector<uint8_t>& rgba);

 private:
  bool EnsureTarget();

  Descriptor desc;
  unsigned fbo = 0;
  unsigned depthBuffer = 0;
};
