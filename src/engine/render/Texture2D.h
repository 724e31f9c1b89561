#pragma once
// An image in memory (8-bit RGBA, rows from the top) that the renderer uploads when it changes.
#include <memory>
#include <vector>

#include "engine/Color32.h"
#include "engine/render/Texture.h"

class Texture2D : public Texture {
 public:
  Texture2D(int width, int height, Color32 fill = Color32(255, 255, 255, 255));
  // Decodes a PNG, JPEG or other stb_image format; null (with a log line) when it cannot.
  static std::unique_ptr<Texture2D> Load(const std::string& path);
  static std::unique_ptr<Texture2D> LoadFromMemory(const uint8_t* data, size_t size, const std::string& name);

  Color32 GetPixel(int x, int y) const { return pixels[(size_t)y * width + x]; }
  void SetPixel(int x, int y, Color32 c) { pixels[(size_t)y * width + x] = c; }
  const std::vector<Color32>& Pixels() const { return pixels; }
  void SetPixels(std::vector<Color32> values);
  // Marks the pixels changed, so the next use uploads them.
  void Apply() { ++version; }
  bool mipMaps = true;

  unsigned GlTexture() override;

 private:
  std::vector<Color32> pixels;
  uint64_t version = 1;
  uint64_t uploadedVersion = 0;
};
