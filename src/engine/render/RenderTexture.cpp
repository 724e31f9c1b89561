/*
 * Creates an offscreen colour texture with its framebuffer and optional depth buffer, and reads it
 * back. The constructor only records the settings; the GL objects are made in EnsureTarget, which
 * sampling, drawing and reading all go through first. A drawing pass runs from BindForDrawing to
 * ResolveAfterDrawing, which refreshes the mip chain.
 */
#include "engine/render/RenderTexture.h"

#include "engine/render/GL.h"

#include <stdexcept>

#include "engine/Log.h"
#include "engine/render/Window.h"

RenderTexture::RenderTexture(const Descriptor& d) : desc(d) {
  if (d.width <= 0 || d.height <= 0) throw std::invalid_argument("RenderTexture: size must be positive");
  width = d.width;
  height = d.height;
  wrapMode = WrapMode::Clamp;
  filterMode = d.useMipMap ? FilterMode::Trilinear : FilterMode::Bilinear;
}

RenderTexture::~RenderTexture() {
  // Deleting names after their context is gone could hit unrelated objects of a newer one.
  if (Window::ContextAlive(glGeneration)) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
  }
}

bool RenderTexture::EnsureTarget() {
  // No new texture was made, so the framebuffer built earlier still serves.
  if (!EnsureGlTexture()) return fbo != 0;
  // Old names are forgotten, not deleted, because after a context change they may belong to other
  // objects.
  fbo = depthBuffer = 0;
  glBindTexture(GL_TEXTURE_2D, glName);
  // OpenGL ES can render to half floats only with an extension; without one, an hdr target falls
  // back to 8 bits per channel.
  bool halfFloat = desc.hdr && (!GL::IsDesktop() ? GL::HasExtension("GL_EXT_color_buffer_float") ||
                                                     GL::HasExtension("GL_EXT_color_buffer_half_float")
                                               : true);
  if (halfFloat)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Allocates the smaller levels now, so that the texture is complete for mipmapped sampling
  // before the first drawing.
  if (desc.useMipMap) glGenerateMipmap(GL_TEXTURE_2D);
  ApplySampling(desc.useMipMap);

  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glName, 0);
  if (desc.depthBits > 0) {
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, desc.depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width,
                          height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("RenderTexture: framebuffer of " + name + " is incomplete (" + std::to_string(status) + ")");
    return false;
  }
  return true;
}

unsigned RenderTexture::GlTexture() {
  EnsureTarget();
  return glName;
}

bool RenderTexture::BindForDrawing() {
  if (!EnsureTarget()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  return true;
}

void RenderTexture::ResolveAfterDrawing() {
  if (!desc.useMipMap || !desc.autoGenerateMips || !glName) return;
  glBindTexture(GL_TEXTURE_2D, glName);
  glGenerateMipmap(GL_TEXTURE_2D);
}

bool RenderTexture::ReadPixels(std::vector<uint8_t>& rgba) {
  if (!EnsureTarget()) return false;
  GLint previous = 0;
  // The binding found here is put back after the read, so later draws keep their target.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  std::vector<uint8_t> raw((size_t)width * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
  rgba.resize(raw.size());
  // GL returns the bottom row first, while callers expect the top row first.
  FlipRows(raw.data(), rgba.data(), (size_t)width * 4, height);
  return true;
}
