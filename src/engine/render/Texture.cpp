/*
 * Looks after the GL side of a texture: its name, its sampling state and its deletion. A subclass
 * calls EnsureGlTexture, uploads its image when the name is new, then calls ApplySampling, which
 * acts on whatever texture is bound at that moment.
 */
#include "engine/render/Texture.h"

#include "engine/render/GL.h"

#include <cstring>

#include "engine/render/Window.h"

Texture::~Texture() { ReleaseGl(); }

void Texture::ReleaseGl() {
  // Names of a context that has gone are gone with it; deleting them would touch another context.
  if (glName && Window::ContextAlive(glGeneration)) glDeleteTextures(1, &glName);
  glName = 0;
  glGeneration = 0;
}

bool Texture::EnsureGlTexture() {
  // True tells the caller that the name is new and has no image yet, so everything must be
  // uploaded.
  if (glName && glGeneration == Window::ContextGeneration()) return false;
  glName = 0;
  glGenTextures(1, &glName);
  glGeneration = Window::ContextGeneration();
  return true;
}

void Texture::ApplySampling(bool hasMips) {
  GLint mag = filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  // A mipmap filter on a texture without mip levels would leave it incomplete, so min starts as
  // the plain filter.
  GLint min = mag;
  if (hasMips) min = filterMode == FilterMode::Point ? GL_NEAREST_MIPMAP_NEAREST
                     : filterMode == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
  GLint wrap = wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void Texture::FlipRows(const void* source, void* destination, size_t rowBytes, int rows) {
  auto* src = static_cast<const uint8_t*>(source);
  auto* dst = static_cast<uint8_t*>(destination);
  for (int y = 0; y < rows; ++y) std::memcpy(dst + (size_t)y * rowBytes, src + (size_t)(rows - 1 - y) * rowBytes, rowBytes);
}
