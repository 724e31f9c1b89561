#pragma once
// Shared fixture of the rendering tests: one hidden offscreen window and renderer for the whole
// suite (skipping every test when no GL context can be made), and pixel helpers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

class RenderTestBase : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Renders `root` through `camera` at kWidth x kHeight and reads the picture back.
  void RenderScene(Node* root, Camera* camera);
  // Colour of pixel (x, y), x from the left and y from the top.
  Color Pixel(int x, int y) const;
  static float Luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

  static std::unique_ptr<Window> window;
  static std::unique_ptr<Renderer> renderer;
  std::vector<uint8_t> pixels;
};
