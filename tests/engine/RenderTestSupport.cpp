/*
 * Gives rendering tests a hidden window and a renderer held in statics, made once per suite, and
 * reads each picture back into pixels. SetUp skips the test when there is no window and fails it
 * when only the renderer is missing. Pixel reads what the last RenderScene stored, so that call
 * must come first.
 */
#include "engine/RenderTestSupport.h"

#include "engine/render/Camera.h"

std::unique_ptr<Window> RenderTestBase::window;
std::unique_ptr<Renderer> RenderTestBase::renderer;

void RenderTestBase::SetUpTestSuite() {
  if (window) return;
  Window::Options options;
  options.hidden = true;
  options.vsync = false;
  options.resizable = false;
  window = Window::Create(kWidth, kHeight, "render test", options);
  if (window) renderer = Renderer::Create(*window, std::string(TW_SOURCE_DIR) + "/assets/Shaders");
}

void RenderTestBase::TearDownTestSuite() {
  // The renderer was created from the window, so it goes first.
  renderer.reset();
  window.reset();
}

void RenderTestBase::SetUp() {
  if (!window) GTEST_SKIP() << "no GL 3.3 context (no video driver); run with SDL_VIDEODRIVER=offscreen";
  ASSERT_TRUE(renderer) << "the renderer did not start (shaders)";
  window->MakeCurrent();  // another test may have made its own context current
}

void RenderTestBase::RenderScene(Node* root, Camera* camera) {
  renderer->Render(root, camera, kWidth, kHeight);
  ASSERT_TRUE(Renderer::ReadPixels(kWidth, kHeight, pixels));
}

Color RenderTestBase::Pixel(int x, int y) const {
  // Four bytes per pixel, rows from the top: (2, 1) starts at byte (160 + 2) * 4 = 648.
  const uint8_t* p = &pixels[((size_t)y * kWidth + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}
