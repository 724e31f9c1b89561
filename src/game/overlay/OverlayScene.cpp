/*
 * Keeps one world with its own camera and background for the between-level screens and runs a
 * screen in it at a time. Load starts the scene and leaves it inactive; CoShowOffer and
 * CoShowSettings activate it, make the screen from its template, start it and wait in CoShow until
 * its loop ends. Meanwhile fixed steps, frame updates and drawing reach the screen through
 * `contents`. That pointer outlives CoShow, so results can still be read from the screen, until
 * DestroyContents takes it down.
 */
#include "game/overlay/OverlayScene.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/input/Screen.h"
#include "engine/render/Gui.h"
#include "framework/ui/UiLayout.h"
#include "game/overlay/BluredScreenRenderer.h"
#include "game/overlay/OfferScene.h"
#include "game/overlay/SettingsScene.h"

TW_REGISTER_COMPONENT(OverlayScene)

namespace {

// A unit quad in the xy plane, seen from both sides, with its texture upright.
std::shared_ptr<Mesh> BackgroundQuad() {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetName("OverlayBackground");
  mesh->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
  mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  mesh->SetUv({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // The same two triangles are listed twice with opposite winding, which makes the quad visible
  // from both sides even when back faces are culled.
  const int indices[] = {0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3};
  mesh->SetTriangles(std::span<const int>(indices), 0);
  return mesh;
}

}  // namespace

// A template that fails to load is logged and gives null. If no child carries an OverlayScene, the
// local `scene` still owns the new nodes and destroys them on return, so `holder` stays empty.
OverlayScene* OverlayScene::Load(const std::string& name, std::unique_ptr<Node>& holder) {
  holder.reset();
  std::shared_ptr<const Template> tpl;
  try {
    tpl = Resources::LoadTemplate(name);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
  if (!tpl) return nullptr;
  auto scene = std::make_unique<Node>(name);
  scene->AddComponent<PhysicsScene>();
  Instantiate(*tpl, scene.get());
  for (const auto& child : scene->Children()) {
    if (auto* overlay = child->GetComponent<OverlayScene>()) {
      overlay->ManualStart();
      child->SetActive(false);
      holder = std::move(scene);
      return overlay;
    }
  }
  return nullptr;
}

void OverlayScene::ManualStart() {
  if (camera) {
    camera->enabled = false;
    // The camera's pose and field of view are remembered here because screens move the camera;
    // CoShow starts each showing from these values.
    cameraDefaultPosition = camera->GetNode()->Position();
    cameraDefaultRotation = camera->GetNode()->Rotation();
    cameraDefaultFieldOfView = camera->fieldOfView;
  }
  if (background) {
    background->SetMesh(BackgroundQuad());
    backgroundMaterial = std::make_shared<Material>("Unlit", "OverlayBackground");
    background->SetSharedMaterial(backgroundMaterial);
    background->castShadows = false;
    background->receiveShadows = false;
  }
}

void OverlayScene::Show(bool) { GetNode()->SetActive(true); }

// Keeps the horizontal view constant by scaling the tangent of the half angle, not the angle
// itself. With a default of 60 degrees, a narrowest aspect of 0.5 and a screen of 0.4, tan 30 =
// 0.577 becomes 0.722, which gives about 71.6 degrees.
float OverlayScene::FittedFieldOfView(float aspect) const {
  if (narrowestAspect <= 0 || aspect >= narrowestAspect) return cameraDefaultFieldOfView;
  float halfTan = std::tan(cameraDefaultFieldOfView * Mathf::Deg2Rad * 0.5f) * narrowestAspect / aspect;
  return 2 * std::atan(halfTan) * Mathf::Rad2Deg;
}

void OverlayScene::FitBackground() {
  if (!camera || !background) return;
  // The height the camera sees at the quad's distance: 60 degrees at distance 100 gives about
  // 115.5, and the aspect then gives the width. It uses the current field of view, so CoShow calls
  // this after fitting the camera.
  float height = 2 * std::tan(camera->fieldOfView * Mathf::Deg2Rad * 0.5f) * backgroundDistance;
  background->GetNode()->localScale = Vector3(height * camera->Aspect(), height, 1);
}

Co OverlayScene::CoShow(OverlayContents* newContents, std::shared_ptr<Texture> backgroundTexture, SaveData& saveData,
                        const LevelTable& levelTable, Velbo::HyperCasual::SystemService& systemService,
                        int currentLevelIndex, bool budgeVisible) {
  contents = newContents;
  contentsUpdated = false;
  if (camera) {
    camera->enabled = true;
    camera->GetNode()->SetPositionAndRotation(cameraDefaultPosition, cameraDefaultRotation);
    camera->SetPixelSize(Screen::Width(), Screen::Height());
    camera->fieldOfView = FittedFieldOfView(camera->Aspect());
  }
  FitBackground();
  if (backgroundMaterial) {
    // Without a capture (no renderer) the quad shows a calm plain colour instead of a still.
    backgroundMaterial->SetTexture("_BaseMap", backgroundTexture);
    backgroundMaterial->SetColor("_BaseColor", backgroundTexture ? Color(1, 1, 1, 1) : Color(0.2f, 0.24f, 0.32f, 1));
  }
  // The buttons join the pointer module before the screen's loop starts. Without a camera the loop
  // is skipped and the showing ends at once.
  if (module) contents->AttachWidgets(*module);
  if (camera) co_await contents->CoShow(saveData, levelTable, systemService, currentLevelIndex, *camera, *this, budgeVisible);
  if (camera) camera->enabled = false;
}

void OverlayScene::OnFixedUpdate(float deltaTime) {
  if (contents) contents->ManualFixedUpdate(deltaTime);
}

void OverlayScene::ManualUpdate(float deltaTime, Main& driver) {
  ManualUpdate(deltaTime, driver.systemService->RewardedReady(), driver.GetPointerState(), *driver.systemService,
               driver.GetSaveData(), driver.GetLevelTable());
}

void OverlayScene::ManualUpdate(float deltaTime, bool rewardedReady, Velbo::HyperCasual::PointerState& pointerState,
                                Velbo::HyperCasual::SystemService& systemService, SaveData& saveData,
                                const LevelTable& levelTable) {
  // `contents` is null between showings, so a frame update then does nothing.
  if (!contents || !camera) return;
  contents->ManualUpdate(deltaTime, rewardedReady, pointerState, systemService, saveData, levelTable, *camera, *this);
  // From here on DrawContents trusts the widgets as the screen's own update left them and no
  // longer calls PrepareWidgets.
  contentsUpdated = true;
}

void OverlayScene::DrawContents() {
  if (!contents || !Gui::IsInitialized()) return;
  // A screen opened by a routine after this frame's update is drawn before its first update: its
  // widgets are made ready for it, so that none of them (nor the money display, which the play
  // screen showed in the same place) blinks out for that frame.
  if (!contentsUpdated) {
    if (!main || !camera) return;
    contents->PrepareWidgets(main->systemService->RewardedReady(), *camera);
  }
  Gui::SetFontScale(Velbo::UiLayout::FromScreen().Scale());
  Velbo::UiPainter painter = Velbo::UiPainter::ForFrame();
  contents->Draw(painter);
}

template <class T>
T* OverlayScene::MakeContents(const Template& tpl) {
  Node* node = Instantiate(tpl, GetNode());
  T* made = node ? node->GetComponent<T>() : nullptr;
  if (!made) {
    Log::Error("OverlayScene: the template has no screen on its top node.");
    // The node is already in the scene at this point, so a template without the wanted screen must
    // be removed again.
    if (node) Node::Destroy(node);
  }
  return made;
}

bool OverlayScene::VibrationSupported() const {
  return main->systemService->HasVibrator() && main->Variants().vibration;
}

Co OverlayScene::CoShowForDriver(OverlayContents* shown) {
  co_await CoShow(shown, main->bluredScreenRenderer->Result(), main->GetSaveData(), main->GetLevelTable(),
                  *main->systemService, main->CurrentLevelIndex(), main->settingsButton->BudgeVisible());
}

Co OverlayScene::CoShowOffer(std::shared_ptr<const Template> offerTemplate, std::string manName,
                             float physicsTimeScale, OfferResult& result) {
  // Cleared before the early returns, so an offer that could not be shown counts as declined.
  result.accepted = false;
  if (!main || !offerTemplate) co_return;
  Show(true);
  SetPhysicsTimeScale(physicsTimeScale);
  OfferScene* offer = MakeContents<OfferScene>(*offerTemplate);
  if (!offer) co_return;
  auto* service = main->systemService;
  // Started before CoShowForDriver, since the screen's widgets are attached and its loop runs from
  // there on.
  offer->ManualStart(manName, VibrationSupported(), service->VibrationEnabled());
  co_await CoShowForDriver(offer);
  result.accepted = offer->Accepted();
}

Co OverlayScene::CoShowSettings(std::shared_ptr<const Template> settingsTemplate, float physicsTimeScale,
                                SettingsResult& result) {
  if (!main || !settingsTemplate) co_return;
  Show(true);
  SetPhysicsTimeScale(physicsTimeScale);
  SettingsScene* settings = MakeContents<SettingsScene>(*settingsTemplate);
  if (!settings) co_return;
  settings->ManualStart(VibrationSupported(), main->systemService->VibrationEnabled());
  co_await CoShowForDriver(settings);
  // The choices are copied out while the screen still exists; DestroyContents later destroys the
  // component that holds them.
  result.selectedLevelIndex = settings->SelectedLevelIndex();
  result.selectedManName = settings->SelectedManName();
  result.saveDataDirty = settings->SaveDataDirty();
}

void OverlayScene::DestroyContents() {
  if (!contents) return;
  // The widgets leave the pointer module before the node is destroyed, because they belong to the
  // screen and the module must not go on using them.
  if (module) contents->DetachWidgets(*module);
  Node::Destroy(contents->GetNode());
  contents = nullptr;
  GetNode()->SetActive(false);
}
