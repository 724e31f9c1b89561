/*
 * Keeps an RGBA image in memory and copies it to GL on demand. Loading, SetPixels and Apply touch
 * memory only; GlTexture compares the version counter with the one last uploaded and sends the
 * whole image again when they differ or the GL name is new.
 */
#include "engine/render/Texture2D.h"

#include "engine/render/GL.h"
#include <stb_image.h>

#include <cstring>
#include <stdexcept>

#include "engine/Log.h"

Texture2D::Texture2D(int w, int h, Color32 fill) {
  if (w <= 0 || h <= 0) throw std::invalid_argument("Texture2D: size must be positive");
  width = w;
  height = h;
  pixels.assign((size_t)w * h, fill);
}

void Texture2D::SetPixels(std::vector<Color32> values) {
  // Pixels are found at y * width + x, so a vector of another length would break GetPixel and the
  // upload.
  if (values.size() != pixels.size()) throw std::invalid_argument("Texture2D: pixel count does not match the size");
  pixels = std::move(values);
  Apply();
}

std::unique_ptr<Texture2D> Texture2D::LoadFromMemory(const uint8_t* data, size_t size, const std::string& name) {
  int w = 0, h = 0, channels = 0;
  stbi_set_flip_vertically_on_load(0);
  // The 4 asks for RGBA whatever the file holds, so w * h * 4 bytes are there to copy; channels
  // only receives the file's own count.
  uint8_t* rgba = stbi_load_from_memory(data, (int)size, &w, &h, &channels, 4);
  if (!rgba) {
    Log::Error("Texture2D: cannot decode " + name + ": " + stbi_failure_reason());
    return nullptr;
  }
  auto tex = std::make_unique<Texture2D>(w, h);
  std::memcpy(tex->pixels.data(), rgba, (size_t)w * h * 4);
  stbi_image_free(rgba);
  tex->SetName(name);
  return tex;
}

std::unique_ptr<Texture2D> Texture2D::Load(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  uint8_t* rgba = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!rgba) {
    Log::Error("Texture2D: cannot load " + path + ": " + stbi_failure_reason());
    return nullptr;
  }
  auto tex = std::make_unique<Texture2D>(w, h);
  std::memcpy(tex->pixels.data(), rgba, (size_t)w * h * 4);
  stbi_image_free(rgba);
  tex->SetName(path);
  return tex;
}

unsigned Texture2D::GlTexture() {
  bool fresh = EnsureGlTexture();
  if (!fresh && uploadedVersion == version) return glName;
  glBindTexture(GL_TEXTURE_2D, glName);
  // Rows are tightly packed here, whatever alignment an earlier upload left set.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row 0 of the image is its top; GL's is the bottom, and UV (0, 0) must be the bottom-left.
  std::vector<Color32> flipped(pixels.size());
  FlipRows(pixels.data(), flipped.data(), (size_t)width * sizeof(Color32), height);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  if (mipMaps) glGenerateMipmap(GL_TEXTURE_2D);
  ApplySampling(mipMaps);
  uploadedVersion = version;
  return glName;
}
