#pragma once
// The man's test bench as a scene of the executable: one man on flat or tilted ground, driven
// through the real pointer pipeline (mouse, touches or a scripted input file), and a report of
// how he walked at the end of a headless run.
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Node.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/input/MultiPointerInputModule.h"
#include "framework/input/PointerState.h"
#include "support/game/ManBench.h"

class Camera;

class ManBenchScene : public Application::Root {
 public:
  ManBenchScene(float slopeDegrees, int seed, const std::string& manName, int screenWidth, int screenHeight);
  ~ManBenchScene() override;

  // Hit-tests the frame's pointers and updates the pointer state; call after the frame's input.
  void PollInput();
  void FixedUpdate() override;
  void LateUpdate() override;

  Node* SceneRoot() const { return bench->Root(); }
  Camera* GetCamera() const { return bench->GetCamera(); }
  ManBench& Bench() { return *bench; }
  // The report as JSON (the bench's figures).
  Json ReportJson() const { return bench->CurrentReport().ToJson(); }

 private:
  std::unique_ptr<ManBench> bench;
  std::unique_ptr<Node> input;
  Velbo::HyperCasual::MultiPointerInputModule* module = nullptr;
  Velbo::HyperCasual::FullScreenInputHandler* handler = nullptr;
  Velbo::HyperCasual::PointerState pointerState;
};
