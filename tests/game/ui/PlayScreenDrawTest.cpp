// The play screen's widgets drawn at their own places on phone screens of several sizes, without a
// GPU: everything they draw must land on the screen, so no text or button is cut off at an edge.
#include <gtest/gtest.h>
#include <imgui.h>

#include "framework/ui/LevelComplete.h"
#include "framework/ui/UiPainter.h"
#include "game/ui/LevelIndexView.h"
#include "game/ui/MoneyView.h"
#include "game/ui/RetryButton.h"
#include "game/ui/SettingsButton.h"
#include "game/ui/SpeedMeter.h"

using Velbo::UiLayout;
using Velbo::UiPainter;

namespace {
class PlayScreenDrawTest : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no layout file where the tests run
    ImFontConfig config;
    config.SizePixels = 64;
    font = ImGui::GetIO().Fonts->AddFontDefault(&config);
    ImGui::GetIO().Fonts->Build();
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // Runs one ImGui frame in which `draw` paints; returns the bounds of every vertex drawn.
  template <class Draw>
  ImVec4 Frame(int width, int height, Draw draw) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2((float)width, (float)height);
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    UiPainter painter(*ImGui::GetBackgroundDrawList(), UiLayout(width, height), font, 64);
    draw(painter);
    ImGui::Render();
    ImVec4 bounds(1e9f, 1e9f, -1e9f, -1e9f);
    vertices = 0;
    ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
        // Anti-aliasing fringes reach a pixel past a shape's edge.
        if (((v.col >> IM_COL32_A_SHIFT) & 0xFF) == 0) continue;
        bounds = ImVec4(std::min(bounds.x, v.pos.x), std::min(bounds.y, v.pos.y), std::max(bounds.z, v.pos.x),
                        std::max(bounds.w, v.pos.y));
        ++vertices;
      }
    }
    return bounds;
  }

  ImFont* font = nullptr;
  int vertices = 0;
};

// A man who does not move, for the retry button's rule.
struct StandingPlayer : IPlayer {
  Man* GetMan() const override { return nullptr; }
  Vector3 CenterPosition() const override { return {}; }
  Vector3 MassCenter() const override { return {}; }
  Vector3 CenterVelocity() const override { return {}; }
  Vector3 LastMoveForward() const override { return {0, 0, 1}; }
  bool Goaled() const override { return false; }
  bool Alive() const override { return true; }
  bool Crashed() const override { return false; }
  void Die(Man::CauseOfDeath) override {}
};
}  // namespace

TEST_P(PlayScreenDrawTest, EverythingLandsOnTheScreen) {
  auto [width, height] = GetParam();
  MoneyView money;
  money.cultureName = "en-US";
  money.ManualStart();
  money.Show(987654321);  // the widest value shrinks to its room
  money.SetDelta(-123456);
  LevelIndexView level;
  level.Show(998);
  SettingsButton settings;
  settings.ManualStart(0);
  settings.Show();
  settings.ShowBudge();
  SpeedMeter speed;
  speed.ManualStart("de-DE");
  speed.ResetSmoothing(100);
  speed.ManualFixedUpdate(0.02f, 100);
  speed.ManualUpdate(0.02f, false);
  RetryButton retry;
  retry.ManualStart(28);
  StandingPlayer still;
  for (int i = 0; i < 300; ++i) retry.ManualUpdate(1.0f / 60, true, &still);
  ASSERT_TRUE(retry.Visible());
  Velbo::HyperCasual::LevelComplete banner;
  banner.Show();
  // Settled: the flash behind the banner, which may reach past the edges, has faded out.
  for (int i = 0; i < 240; ++i) banner.ManualUpdate(1.0f / 60);

  ImVec4 bounds = Frame(width, height, [&](UiPainter& p) {
    money.Draw(p);
    level.Draw(p);
    settings.Draw(p);
    speed.Draw(p);
    retry.Draw(p);
    banner.Draw(p);
  });
  EXPECT_GT(vertices, 1000);
  EXPECT_GE(bounds.x, 0);
  EXPECT_GE(bounds.y, 0);
  EXPECT_LE(bounds.z, (float)width);
  EXPECT_LE(bounds.w, (float)height);
}

// The money and the level number share the top of the screen without overlapping.
TEST_P(PlayScreenDrawTest, TheMoneyStaysClearOfTheLevelNumber) {
  auto [width, height] = GetParam();
  LevelIndexView level;
  level.Show(998);
  MoneyView money;
  money.cultureName = "en-US";
  money.ManualStart();
  money.Show(987654321);
  ImVec4 levelBounds = Frame(width, height, [&](UiPainter& p) { level.Draw(p); });
  ImVec4 moneyBounds = Frame(width, height, [&](UiPainter& p) { money.Draw(p); });
  EXPECT_LT(levelBounds.z, moneyBounds.x);
}

INSTANTIATE_TEST_SUITE_P(Phones, PlayScreenDrawTest,
                         ::testing::Values(std::pair{540, 960}, std::pair{720, 1280}, std::pair{1080, 2400},
                                           std::pair{1080, 1920}));
