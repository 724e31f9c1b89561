#include <gtest/gtest.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include "engine/Log.h"
#include "engine/RenderTestSupport.h"
#include "engine/render/Gui.h"

namespace {
class GuiTest : public RenderTestBase {
 protected:
  void SetUp() override {
    RenderTestBase::SetUp();
    if (IsSkipped()) return;
    LogCapture quiet;
    ASSERT_TRUE(Gui::Init(*window));
  }
  void TearDown() override { Gui::Shutdown(); }

  // One frame with a single button at a fixed place; returns whether it reported a click.
  bool ButtonFrame(Vector2 pointer, bool down) {
    Gui::NewFrame(1.0f / 60.0f, pointer, down);
    ImGui::SetNextWindowPos({10, 10});
    ImGui::SetNextWindowSize({120, 80});
    ImGui::Begin("Test", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorPos({10, 10});
    bool clicked = ImGui::Button("押す", {80, 40});
    ImGui::End();
    Gui::Render();
    return clicked;
  }
};
}  // namespace

// The pointer comes from the game's own input, not from SDL's mouse, so scripted clicks work.
TEST_F(GuiTest, AScriptedPointerClicksAButton) {
  Vector2 onButton{50, 40};
  EXPECT_FALSE(ButtonFrame(onButton, false));
  EXPECT_FALSE(ButtonFrame(onButton, true));
  EXPECT_TRUE(ButtonFrame(onButton, false));
  // Pressing elsewhere and releasing over the button is not a click.
  EXPECT_FALSE(ButtonFrame({150, 110}, true));
  EXPECT_FALSE(ButtonFrame(onButton, false));
  EXPECT_FALSE(ButtonFrame({-1, -1}, false));
}

TEST_F(GuiTest, LoadsTheJapaneseFontWhenInstalled) {
  if (Gui::FindFontPath().empty()) GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
  EXPECT_TRUE(Gui::HasJapaneseFont());
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  EXPECT_NE(font->FindGlyphNoFallback(0x6C7A), nullptr);  // 決
  EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr);
}

TEST_F(GuiTest, DrawsOverTheBackBuffer) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ButtonFrame({-1, -1}, false);
  ASSERT_TRUE(Renderer::ReadPixels(kWidth, kHeight, pixels));
  EXPECT_GT(Luminance(Pixel(50, 40)), 0.1f);  // the button
  EXPECT_LT(Luminance(Pixel(150, 110)), 0.01f);  // outside the window
}

// A larger font scale rebuilds the atlas at the next frame, so text is rasterised at the size it
// is drawn at; the display font has the digit-group separators of every culture.
TEST_F(GuiTest, RebuildsTheFontsAtANewScale) {
  ASSERT_NE(Gui::DisplayFont(), nullptr);
  float base = Gui::DisplayFontSize();
  Gui::SetFontScale(2);
  ButtonFrame({-1, -1}, false);
  EXPECT_FLOAT_EQ(Gui::DisplayFontSize(), base * 2);
  EXPECT_FLOAT_EQ(Gui::DisplayFont()->FontSize, base * 2);
  EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->Fonts[0]->FontSize, 40);
  if (Gui::HasJapaneseFont()) {
    for (ImWchar c : {(ImWchar)',', (ImWchar)0x00A0, (ImWchar)0x2019, (ImWchar)0x202F})
      EXPECT_NE(Gui::DisplayFont()->FindGlyphNoFallback(c), nullptr) << c;
  }
  Gui::SetFontScale(1);
  ButtonFrame({-1, -1}, false);
  EXPECT_FLOAT_EQ(Gui::DisplayFontSize(), base);
}
