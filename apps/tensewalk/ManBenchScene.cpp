/*
 * Steers a ManBench with pointer input. Each frame PollInput turns raw pointers into pointerState,
 * FixedUpdate hands that state to the bench as a pressed flag and a drag, and LateUpdate moves the
 * camera before the handler's own late update.
 */
#include "ManBenchScene.h"

#include "engine/input/Screen.h"

#include "framework/input/PointerStateReceiver.h"

using Velbo::HyperCasual::MultiPointerInputModule;

ManBenchScene::ManBenchScene(float slopeDegrees, int seed, const std::string& manName, int screenWidth,
                             int screenHeight) {
  Screen::SetSize(screenWidth, screenHeight);
  ManBench::Options options;
  options.slopeDegrees = slopeDegrees;
  options.seed = seed;
  options.manName = manName;
  bench = std::make_unique<ManBench>(options);
  input = std::make_unique<Node>("Input");
  module = input->AddComponent<MultiPointerInputModule>();
  input->AddComponent<Velbo::HyperCasual::PointerStateReceiver>(pointerState);
  handler = input->AddComponent<Velbo::HyperCasual::FullScreenInputHandler>();
  handler->receiver = input.get();
  handler->attachedCamera = bench->GetCamera();
  module->AddHitTester(handler);
}

ManBenchScene::~ManBenchScene() = default;

void ManBenchScene::PollInput() {
  // Hit-testing comes first: it delivers events to the receiver on the input node, which holds
  // pointerState, and the positions are then updated from the handler.
  module->Update();
  pointerState.UpdatePositions(*handler);
}

void ManBenchScene::FixedUpdate() {
  // The drag since the press, in screen widths: up leans him forward, sideways steers him.
  bench->Step(pointerState.AnyDown(), pointerState.DownNormalizedPointerDeltaSum());
}

void ManBenchScene::LateUpdate() {
  bench->UpdateCamera();
  handler->ManualLateUpdate();
}
