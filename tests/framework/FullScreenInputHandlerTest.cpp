/*
 * Exercises FullScreenInputHandler directly, without the input module: a test calls Raycast,
 * mostly through HitTest, and then reads what the handler recorded. A pointer enters the record
 * when a hit test finds it on the screen, and ManualLateUpdate removes it once a frame passes
 * without a new hit. Tests that depend on this call NextFrame before their hit tests.
 */
#include "InputTestSupport.h"

#include <climits>

#include "engine/Template.h"

using namespace input_test;

namespace {
class FullScreenInputHandlerTest : public InputFixture {};
}  // namespace

TEST_F(FullScreenInputHandlerTest, OnlyPointersOnTheScreenAreHitAndRecorded) {
  struct Case {
    Vector2 position;
    bool hit;
  };
  const Case cases[] = {
      {{0, 0}, true},          {{1079, 1919}, true},  {{1079.9f, 5}, true}, {{-0.5f, 5}, false},
      {{5, -1}, false},        {{1080, 5}, false},    {{5, 1920}, false},   {{-3, 2000}, false},
  };
  for (const Case& c : cases) {
    // A new handler per case keeps an earlier hit on id 4 from showing up after a miss. The upper
    // bounds are exclusive and positions are not rounded first: 1079.9 hits, while 1080 and -0.5
    // miss.
    FullScreenInputHandler handler;
    SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
    EXPECT_EQ(HitTest(handler, 4, c.position), c.hit);
    EXPECT_EQ(handler.GetPointer(4) != nullptr, c.hit);
    EXPECT_EQ(handler.ScreenPosition(), c.hit ? c.position : Vector2::zero());
  }
}

TEST_F(FullScreenInputHandlerTest, HitNamesTheReceiverInFrontOfTheCamera) {
  Node root("root");
  Node* camNode = root.AddChild("camera");
  camNode->localPosition = {1, 2, 3};
  auto* camera = camNode->AddComponent<Camera>();
  Node* receiver = root.AddChild("receiver");
  FullScreenInputHandler handler;
  handler.attachedCamera = camera;
  handler.receiver = receiver;
  handler.distanceFromCamera = 5;

  // Two entries are already in the list, so the hit must be appended as the third and carry index
  // 2.
  std::vector<MultiPointerInputModule::RaycastResult> results(2);
  PointerEvent e;
  e.pointerId = 1;
  e.position = {540, 300};
  NextFrame();
  handler.Raycast(e, results);
  ASSERT_EQ(results.size(), 3u);
  const auto& hit = results[2];
  EXPECT_EQ(hit.node, receiver);
  EXPECT_EQ(hit.hitTester, &handler);
  EXPECT_EQ(hit.index, 2);
  EXPECT_EQ(hit.distance, 5);
  // The camera is unrotated at (1, 2, 3), so 5 along its forward axis gives z = 3 + 5 = 8; the
  // normal points back at the camera.
  EXPECT_EQ(hit.worldPosition, Vector3(1, 2, 8));
  EXPECT_EQ(hit.worldNormal, Vector3(0, 0, -1));
  EXPECT_EQ(hit.screenPosition, Vector2(540, 300));
  EXPECT_EQ(handler.EventCamera(), camera);
  EXPECT_EQ(handler.SortOrderPriority(), INT_MIN);
  EXPECT_EQ(handler.GetPointer(1)->FrameCount(), 1);
  EXPECT_EQ(handler.NormalizedScreenPosition(), Vector2(0.5f, 300.0f / 1080));
}

TEST_F(FullScreenInputHandlerTest, LateUpdateDropsOnlyPointersNotSeenThisFrame) {
  FullScreenInputHandler handler;
  handler.ManualLateUpdate();  // nothing hit-tested yet: nothing happens
  EXPECT_TRUE(handler.GetPointers().empty());

  NextFrame();
  HitTest(handler, 0, {10, 10});
  HitTest(handler, 1, {20, 20});
  handler.ManualLateUpdate();
  EXPECT_EQ(handler.GetPointers().size(), 2u);

  NextFrame();
  HitTest(handler, 1, {25, 20});
  HitTest(handler, 2, {30, 30});
  handler.ManualLateUpdate();
  ASSERT_EQ(handler.GetPointers().size(), 2u);
  EXPECT_EQ(handler.GetPointer(0), nullptr);
  EXPECT_EQ(handler.GetPointer(1)->ScreenPosition(), Vector2(25, 20));
  // Id 0 had no hit in the second frame and is gone. Ids 1 and 2 stay in that order, and
  // ScreenPosition follows the latest hit.
  EXPECT_EQ(handler.GetPointers()[1].Id(), 2);
  EXPECT_EQ(handler.ScreenPosition(), Vector2(30, 30));
}

TEST_F(FullScreenInputHandlerTest, NormalizesByTheShorterSideAtEachCall) {
  EXPECT_EQ(FullScreenInputHandler::NormalizePointer({540, 1080}), Vector2(0.5f, 1));
  Screen::SetSize(1920, 1080);
  EXPECT_EQ(FullScreenInputHandler::NormalizePointer({540, 1080}), Vector2(0.5f, 1));
  // The shorter side is now 500: 540 / 500 = 1.08 and 1080 / 500 = 2.16, so normalized values can
  // exceed 1.
  Screen::SetSize(2000, 500);
  EXPECT_EQ(FullScreenInputHandler::NormalizePointer({540, 1080}), Vector2(1.08f, 2.16f));
}

TEST_F(FullScreenInputHandlerTest, EditorFieldsComeFromATemplate) {
  auto tree = Template::Parse(R"({"name": "Main", "children": [
      {"name": "Input", "components": [{"type": "FullScreenInputHandler",
          "receiver": "", "distanceFromCamera": 2.5}]}]})",
                              "test").Build();
  auto* handler = tree->Find("Input")->GetComponent<FullScreenInputHandler>();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->attachedCamera, nullptr);
  // The receiver resolves to the root of the built tree, not to the Input node that holds the
  // handler.
  EXPECT_EQ(handler->receiver, tree.get());
  EXPECT_EQ(handler->distanceFromCamera, 2.5f);
}
