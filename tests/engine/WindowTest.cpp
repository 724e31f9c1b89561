/*
 * Opens hidden windows and checks their size, their event loop and a first picture on GLES. Where
 * no GL context can be had, Create returns null and the test is skipped instead of failing, so the
 * suite also runs on machines without a display.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace {
Window::Options Hidden(bool gles) {
  Window::Options o;
  o.hidden = true;
  o.vsync = false;
  o.gles = gles;
  return o;
}
}  // namespace

TEST(WindowTest, ReportsItsSizeAndDisplay) {
  auto w = Window::Create(200, 100, "window test", Hidden(false));
  if (!w) GTEST_SKIP() << "no GL context available (set SDL_VIDEODRIVER=offscreen)";
  EXPECT_EQ(w->Width(), 200);
  EXPECT_EQ(w->Height(), 100);
  EXPECT_GT(w->Dpi(), 0.0f);
  EXPECT_GT(w->RefreshRate(), 0);
  int events = 0;
  EXPECT_TRUE(w->PollEvents([&](const SDL_Event&) { ++events; }));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Put into SDL's own queue, so the next PollEvents meets it just as it would a user closing the
  // window. Its return value turns false, which is the sign to stop.
  SDL_PushEvent(&quit);
  bool sawQuit = false;
  EXPECT_FALSE(w->PollEvents([&](const SDL_Event& e) { sawQuit |= e.type == SDL_QUIT; }));
  EXPECT_TRUE(sawQuit);  // the closing event is still forwarded
}

TEST(WindowTest, FollowsAResize) {
  auto w = Window::Create(200, 100, "resize test", Hidden(false));
  if (!w) GTEST_SKIP() << "no GL context available (set SDL_VIDEODRIVER=offscreen)";
  SDL_SetWindowSize(w->Handle(), 120, 90);
  // Width and Height are read after a poll, and no handler is passed: the window has to follow the
  // resize by itself.
  w->PollEvents(nullptr);
  EXPECT_EQ(w->Width(), 120);
  EXPECT_EQ(w->Height(), 90);
}

// The same shader sources must build and draw on GLES 3.0, as on the phone.
TEST(WindowTest, ShadersBuildAndDrawOnGles3) {
  LogCapture capture;
  auto w = Window::Create(64, 64, "gles test", Hidden(true));
  if (!w) GTEST_SKIP() << "no GLES 3.0 context available";
  auto renderer = Renderer::Create(*w, std::string(TW_SOURCE_DIR) + "/assets/Shaders");
  // If creation failed, the last captured log entry is printed as the reason. The check for an
  // empty list is needed because back() on one is undefined.
  ASSERT_TRUE(renderer) << (capture.Entries().empty() ? "" : capture.Entries().back().message);
  Node root("Root");
  Node* c = root.AddChild("Camera");
  // Four units behind the box and looking along +z, so the box covers the middle of the picture
  // and leaves the corners free.
  c->localPosition = {0, 0, -4};
  auto* camera = c->AddComponent<Camera>();
  camera->backgroundColor = Color::black();
  Node* box = root.AddChild("Box");
  auto* r = box->AddComponent<MeshRenderer>();
  r->SetMesh(PrimitiveMeshes::Box(Vector3(2, 2, 2)));
  auto m = std::make_shared<Material>("Lit");
  // The scene has no light, so the green has to come from emission.
  m->SetColor("_EmissionColor", Color(0, 1, 0));
  r->SetSharedMaterial(m);
  renderer->Render(&root, camera, 64, 64);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(Renderer::ReadPixels(64, 64, rgba));
  // Four bytes per pixel, with green at offset 1. Pixel (32, 32) starts at (32 * 64 + 32) * 4 =
  // 8320, so its green is byte 8321. The next line looks at (2, 2), near a corner, where the black
  // background must show.
  EXPECT_GT(rgba[(32 * 64 + 32) * 4 + 1], 240);
  EXPECT_LT(rgba[(2 * 64 + 2) * 4 + 1], 10);
}
