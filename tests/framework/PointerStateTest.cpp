/*
 * Drives a pointer state through simulated frames and checks positions, deltas and press state.
 * Hit tests feed the input handler, the state copies positions from the handler, and the handler's
 * late update closes the frame. Press and release events go straight to the state, so a test can
 * place them before, between or after the position updates. The order matters: a pointer that was
 * not hit-tested is dropped by the handler at the end of the frame, and the state notices only in
 * its next update.
 */
#include "InputTestSupport.h"

#include <iterator>

using namespace input_test;

namespace {
class PointerStateTest : public InputFixture {
 protected:
  FullScreenInputHandler handler;
  PointerState state;

  // One frame in which the given pointers are hit-tested, then the driver's update.
  void Frame(std::initializer_list<std::pair<int, Vector2>> seen) {
    // The frame has to advance before the hit tests, so that they count for the new frame, and the
    // state reads the handler only after they have all run.
    NextFrame();
    for (auto& [id, p] : seen) HitTest(handler, id, p);
    state.UpdatePositions(handler);
  }
  void EndFrame() { handler.ManualLateUpdate(); }
  // Returns a reference into the state's own storage, which several tests keep across frames to
  // watch the same pointer change. An unknown id throws, so the test fails there instead of
  // reading a wrong pointer.
  const IPointer& Get(int id) {
    for (const IPointer& p : state.GetPointers())
      if (p.Id() == id) return p;
    throw std::runtime_error("no pointer " + std::to_string(id));
  }
};

void ExpectNear(Vector2 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
}
}  // namespace

TEST_F(PointerStateTest, NoPointerEverPressed) {
  Frame({});
  EXPECT_FALSE(state.AnyDown());
  EXPECT_EQ(state.NormalizedPointerDeltaSum(), Vector2::zero());
  EXPECT_EQ(state.DownNormalizedPointerDeltaSum(), Vector2::zero());
  EXPECT_TRUE(std::ranges::empty(state.GetPointers()));
}

TEST_F(PointerStateTest, DragOnAPortraitScreen) {
  Frame({{0, {100, 200}}});
  auto before = std::chrono::system_clock::now();
  state.OnDown(0, {100, 200});
  const IPointer& p = Get(0);
  EXPECT_TRUE(p.Down());
  EXPECT_GE(p.DownTime(), before);
  EXPECT_LE(p.DownTime(), std::chrono::system_clock::now());
  EXPECT_EQ(p.ScreenPositionDelta(), Vector2::zero());
  EndFrame();

  for (float x : {118.0f, 136.0f, 154.0f}) {
    Frame({{0, {x, 200}}});
    EXPECT_EQ(p.ScreenPositionDelta(), Vector2(18, 0));
    EndFrame();
  }
  // The drag is measured from the press: 154 - 100 = 54 pixels, and 54 / 1080 = 0.05. Both axes
  // are divided by the shorter screen side, so equal pixel distances stay equal after normalising.
  EXPECT_EQ(p.DownScreenPositionDelta(), Vector2(54, 0));
  ExpectNear(p.DownNormalizedScreenPositionDelta(), {0.05f, 0});
  ExpectNear(state.DownNormalizedPointerDeltaSum(), {0.05f, 0});
  ExpectNear(p.NormalizedScreenPosition(), {154.0f / 1080, 200.0f / 1080});
  ExpectNear(p.DownNormalizedScreenPosition(), {100.0f / 1080, 200.0f / 1080});
  ExpectNear(p.PrevNormalizedScreenPosition(), {136.0f / 1080, 200.0f / 1080});
  // This sum covers the last frame only, 154 - 136 = 18 pixels, while the sum since the press
  // covers all 54.
  ExpectNear(state.NormalizedPointerDeltaSum(), {18.0f / 1080, 0});
}

TEST_F(PointerStateTest, OpposedFingersCancel) {
  Frame({{0, {300, 500}}, {1, {700, 500}}});
  state.OnDown(0, {300, 500});
  state.OnDown(1, {700, 500});
  EndFrame();
  Frame({{0, {310, 500}}, {1, {690, 500}}});
  // The sums add signed vectors, so +10 and -10 give zero although each finger moved.
  ExpectNear(state.NormalizedPointerDeltaSum(), Vector2::zero());
  ExpectNear(state.DownNormalizedPointerDeltaSum(), Vector2::zero());
  ExpectNear(Get(0).NormalizedScreenPositionDelta(), {10.0f / 1080, 0});
}

TEST_F(PointerStateTest, LostUpIsReleasedAfterTheHandlerDropsThePointer) {
  Frame({{3, {500, 500}}});
  state.OnDown(3, {500, 500});
  EndFrame();
  Frame({{3, {520, 510}}});
  EXPECT_EQ(Get(3).ScreenPositionDelta(), Vector2(20, 10));
  EndFrame();
  // The finger is gone without an up event: not hit-tested in this frame, but the handler drops
  // it only at the frame's end, so this update still copies its last position.
  Frame({});
  EXPECT_TRUE(state.AnyDown());
  Vector2 lastDelta = Get(3).ScreenPositionDelta();
  EndFrame();
  EXPECT_EQ(handler.GetPointer(3), nullptr);
  Frame({});
  // The handler no longer knows the id, so this update releases the pointer but keeps its entry,
  // with the last position and deltas frozen. Code that reads the deltas has to check Down() too.
  const IPointer& p = Get(3);
  EXPECT_FALSE(p.Down());
  EXPECT_FALSE(state.AnyDown());
  EXPECT_EQ(p.ScreenPosition(), Vector2(520, 510));
  EXPECT_EQ(p.ScreenPositionDelta(), lastDelta);
  EXPECT_EQ(p.DownScreenPositionDelta(), Vector2(20, 10));
  Frame({});
  EXPECT_EQ(p.ScreenPositionDelta(), lastDelta);
}

TEST_F(PointerStateTest, HoveringPointerTracksPositionWithoutBeingDown) {
  Frame({{-1, {10, 10}}});
  Frame({{-1, {30, 10}}});
  const IPointer& p = Get(-1);
  EXPECT_FALSE(p.Down());
  EXPECT_EQ(p.ScreenPositionDelta(), Vector2(20, 0));
  // The sums count pressed pointers only, so the 20 pixels of hovering do not appear.
  EXPECT_EQ(state.NormalizedPointerDeltaSum(), Vector2::zero());
}

TEST_F(PointerStateTest, ResetDownPointersRestartsTheDrag) {
  Frame({{0, {100, 100}}, {1, {900, 100}}});
  state.OnDown(0, {100, 100});
  EndFrame();
  Frame({{0, {200, 150}}, {1, {950, 100}}});
  // The press position moves to the current position (200, 150). The next frame's drag is
  // therefore 254 - 200 = 54 pixels, or 0.05, and not 154.
  state.ResetDownPointers();
  EXPECT_EQ(Get(0).DownScreenPositionDelta(), Vector2::zero());
  EXPECT_EQ(state.DownNormalizedPointerDeltaSum(), Vector2::zero());
  // Only pressed pointers are reset; ResetDownPointer works on any.
  EXPECT_EQ(Get(1).DownScreenPosition(), Vector2::zero());
  EndFrame();
  Frame({{0, {254, 150}}, {1, {950, 100}}});
  ExpectNear(state.DownNormalizedPointerDeltaSum(), {0.05f, 0});
  for (IPointer& p : state.GetPointers()) p.ResetDownPointer();
  EXPECT_EQ(Get(1).DownScreenPosition(), Vector2(950, 100));
}

TEST_F(PointerStateTest, RotationChangesNormalisationOfStoredPositions) {
  state.OnDown(0, {0, 0});
  Frame({{0, {540, 540}}});
  ExpectNear(Get(0).NormalizedScreenPosition(), {0.5f, 0.5f});
  // Pixels are stored and normalised on each read with the current screen size. 540 / 1080 stays
  // 0.5 in either orientation, and a shorter side of 720 turns the same pixels into 0.75.
  Screen::SetSize(2160, 1080);  // landscape, and a larger shorter side
  ExpectNear(Get(0).NormalizedScreenPosition(), {0.5f, 0.5f});
  Screen::SetSize(1920, 1080);
  ExpectNear(Get(0).DownNormalizedScreenPositionDelta(), {0.5f, 0.5f});
  Screen::SetSize(1080, 2160);
  ExpectNear(Get(0).DownNormalizedScreenPositionDelta(), {0.5f, 0.5f});
  Screen::SetSize(720, 1280);
  ExpectNear(Get(0).DownNormalizedScreenPositionDelta(), {0.75f, 0.75f});
}

TEST_F(PointerStateTest, UnknownIdsAreCreatedOnDemandInFirstSeenOrder) {
  // Even a release creates an entry for an id not seen before, which is why 7 comes first in the
  // order below.
  state.OnUp(7);
  Frame({{2, {1, 1}}});
  state.OnDown(5, {3, 3});
  std::vector<int> ids;
  for (const IPointer& p : std::as_const(state).GetPointers()) ids.push_back(p.Id());
  EXPECT_EQ(ids, (std::vector<int>{7, 2, 5}));
  EXPECT_FALSE(Get(7).Down());
  EXPECT_TRUE(Get(5).Down());
  state.OnUp(5);
  EXPECT_EQ(Get(5).ScreenPosition(), Vector2(3, 3));
}

TEST_F(PointerStateTest, AClickWithinOneFrameIsSeenDownForThatFrameAndUpTheNext) {
  // As the driver's frame runs: the input events come first, then the update.
  NextFrame();
  HitTest(handler, 2, {300, 400});
  state.OnDown(2, {300, 400});
  state.OnUp(2);
  state.UpdatePositions(handler);
  // The release came in the same frame as the press, so it is held back until the next update.
  // Otherwise code that polls once per frame would miss the click.
  EXPECT_TRUE(Get(2).Down());
  EndFrame();
  Frame({});
  EXPECT_FALSE(Get(2).Down());
  EXPECT_FALSE(state.AnyDown());
  // A release in a later frame than its press takes effect at once.
  Frame({{2, {300, 400}}});
  state.OnDown(2, {300, 400});
  EndFrame();
  NextFrame();
  state.OnUp(2);
  EXPECT_FALSE(Get(2).Down());
}
