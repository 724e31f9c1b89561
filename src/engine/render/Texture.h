#pragma once
// Base of images the renderer can sample: a size, a name, sampling state and the GL texture,
// which is made on first use in the current GL context.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class Texture {
 public:
  enum class FilterMode { Point, Bilinear, Trilinear };
  enum class WrapMode { Repeat, Clamp };

  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width; }
  int Height() const { return height; }
  const std::string& Name() const { return name; }
  void SetName(std::string value) { name = std::move(value); }
  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Repeat;

  // The GL texture name, created or refreshed as needed; needs a current GL context.
  virtual unsigned GlTexture() = 0;

  // Copies an image with its rows in reverse order: GL's images start at the bottom row, ours
  // (and image files) at the top.
  static void FlipRows(const void* source, void* destination, size_t rowBytes, int rows);

 protected:
  Texture() = default;
  // Makes sure a GL texture exists in the current context; true when it was (re)created.
  bool EnsureGlTexture();
  void ApplySampling(bool hasMips);
  void ReleaseGl();

  int width = 0;
  int height = 0;
  std::string name;
  unsigned glName = 0;
  unsigned glGeneration = 0;
};
