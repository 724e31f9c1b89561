#include "InputTestSupport.h"

#include "engine/input/ScriptedInput.h"

using namespace input_test;

// Scripted input through the whole pipeline, frame by frame as the main loop runs it:
// Input::BeginFrame, ScriptedInput::Apply, module, PointerState::UpdatePositions, game logic,
// FullScreenInputHandler::ManualLateUpdate.
namespace {
class InputPipelineTest : public PipelineFixture {
 protected:
  ScriptedInput script;

  void SetUp() override {
    PipelineFixture::SetUp();
    script.Load(std::string(TW_SOURCE_DIR) + "/assets/Test/Input/" + Name() + ".json");
  }
  virtual std::string Name() const = 0;

  // Runs frames of 1/60 s until `until`, calling `logic` in each frame's game-logic slot.
  template <class Logic>
  void RunUntil(double until, Logic logic) {
    while (Time::UnscaledTime() < until - 1e-9) Frame([this] { script.Apply(Time::UnscaledTime()); }, logic);
  }
  void RunUntil(double until) {
    RunUntil(until, [] {});
  }
};

class DragScript : public InputPipelineTest {
  std::string Name() const override { return "drag"; }
};
class TwoFingerScript : public InputPipelineTest {
  std::string Name() const override { return "two-fingers"; }
};
class MouseDragScript : public InputPipelineTest {
  std::string Name() const override { return "mouse-drag"; }
};
}  // namespace

TEST_F(DragScript, PressDragAndRelease) {
  bool sawPress = false;
  RunUntil(0.11, [&] {
    if (!state.AnyDown()) return;
    sawPress = true;
    // In the frame of the press the per-frame delta is zero.
    EXPECT_EQ(state.NormalizedPointerDeltaSum(), Vector2::zero());
  });
  ASSERT_TRUE(sawPress);
  RunUntil(0.9);
  ASSERT_TRUE(state.AnyDown());
  EXPECT_NEAR(state.DownNormalizedPointerDeltaSum().x, 0.05f, 1e-4);
  EXPECT_NEAR(state.DownNormalizedPointerDeltaSum().y, 0, 1e-4);
  const IPointer& p = *state.GetPointers().begin();
  EXPECT_NEAR(p.DownScreenPositionDelta().x, 54, 0.01);
  EXPECT_NEAR(p.DownScreenPosition().y, 200, 0.01);
  RunUntil(1.1);
  EXPECT_FALSE(state.AnyDown());
  // Released on the screen, over the receiver that was pressed: a click as well.
  EXPECT_EQ(main->log, (std::vector<std::string>{"down 0", "begindrag 0", "up 0", "click 0", "enddrag 0"}));
  EXPECT_TRUE(handler->GetPointers().empty());
}

TEST_F(TwoFingerScript, OpposedDragsCancelAndEachReleaseCounts) {
  std::vector<float> frameSums;
  RunUntil(0.45, [&] {
    if (state.AnyDown()) frameSums.push_back(state.NormalizedPointerDeltaSum().x);
  });
  for (float s : frameSums) EXPECT_NEAR(s, 0, 1e-5);
  EXPECT_NEAR(state.DownNormalizedPointerDeltaSum().x, 0, 1e-5);
  RunUntil(0.55);
  EXPECT_TRUE(state.AnyDown());
  // Finger 0 alone now: its drag of 0.05 of the width.
  EXPECT_NEAR(state.DownNormalizedPointerDeltaSum().x, 0.05f, 1e-5);
  RunUntil(0.7);
  EXPECT_FALSE(state.AnyDown());
}

TEST_F(MouseDragScript, UpwardDragIsPositive) {
  RunUntil(0.5);
  ASSERT_TRUE(state.AnyDown());
  EXPECT_NEAR(state.DownNormalizedPointerDeltaSum().x, 0, 1e-5);
  EXPECT_NEAR(state.DownNormalizedPointerDeltaSum().y, 192.0f / 1080, 1e-5);
  RunUntil(1.1);
  EXPECT_FALSE(state.AnyDown());
  // The mouse still hovers, so its pointer stays tracked.
  EXPECT_NE(handler->GetPointer(MultiPointerInputModule::kMouseLeftId), nullptr);
  EXPECT_EQ(main->log, (std::vector<std::string>{"down -1", "begindrag -1", "up -1", "click -1", "enddrag -1"}));
}
