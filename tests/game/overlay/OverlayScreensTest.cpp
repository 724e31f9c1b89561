/*
 * Plays the offer and shop screens inside a running application and checks what taps, drags,
 * purchases and colourings do to the screen, the save and the stored data. The fixture is itself
 * an application root: a test changes the pointer state, runs frames, and each frame hands
 * pointers, save and table to the overlay. A screen lives as long as its routine runs, so closing
 * is seen as the routine's end. The level table must be set before any frame, since each update
 * dereferences it, and a screen is started before it is shown. Further tests cover the sub-steps
 * of the physics scene, and the background and row layout at several screen sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/input/Screen.h"
#include "engine/render/MeshRenderer.h"
#include "framework/ISoundManager.h"
#include "framework/StorageTestSupport.h"
#include "framework/ads/AdSdkStandIn.h"
#include "game/ManPart.h"
#include "game/men/Man.h"
#include "game/men/ManTenParts.h"
#include "game/overlay/OfferScene21.h"
#include "game/overlay/OverlayScene.h"
#include "game/overlay/SettingsScene18.h"
#include "math/VectorExpect.h"

using Velbo::HyperCasual::AdSdkStandIn;
using Velbo::HyperCasual::PointerState;
using Velbo::HyperCasual::SystemService;

namespace {

// The overlay scene from the game's assets, driven as the game driver drives it: its physics at
// each fixed step, its contents every frame, one screen shown by a routine.
class OverlayScreensTest : public StorageTest, public Application::Root {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    Screen::SetSize(1080, 1920);
    app = std::make_unique<Application>();
    service = std::make_unique<SystemService>();
    service->SetPreferences(*prefs);
    service->SetAdSdk(std::make_unique<AdSdkStandIn>(adSettings));
    service->ManualStart(nullptr, {});
    app->AddRoot(service.get());
    app->AddRoot(this);
    overlay = OverlayScene::Load("OverlayScene", holder);
    ASSERT_NE(overlay, nullptr);
  }
  // The contents go first, while the service and the application still exist, and both roots are
  // taken out before the objects behind them are freed. Tests with several cases call this by hand
  // in mid-test, so it must leave everything ready for another SetUp.
  void TearDown() override {
    if (overlay) overlay->DestroyContents();
    app->RemoveRoot(this);
    app->RemoveRoot(service.get());
    holder.reset();
    service.reset();
    app.reset();
    StorageTest::TearDown();
  }
  void FixedUpdate() override { overlay->ManualFixedUpdate(Time::FixedDeltaTime()); }
  void Update() override {
    overlay->ManualUpdate(Time::DeltaTime(), service->RewardedReady(), pointers, *service, save, *table);
  }

  // The extra text lands after the men array and inside the outer object, so it must be empty or
  // start with a comma, as in , "moneyVisible": true. The six levels have indices 0 to 5, and both
  // men cost 100 with a colouring price of 300.
  void UseTable(const std::string& extra) {
    table = LevelTable::Parse(R"({"rootPath": "Test", "levelNames": ["A", "B", "C", "D", "E", "F"],
        "men": [{"name": "Default", "price": 100, "coloringPrice": 300},
                {"name": "Runner", "price": 100, "coloringPrice": 300}])" + extra + "}");
    ASSERT_TRUE(table);
  }
  template <class T>
  T* Make() {
    overlay->Show(true);
    return overlay->GetNode()->AddChild("Screen")->AddComponent<T>();
  }
  // The screen as the game makes it, from its template.
  template <class T>
  T* MakeFrom(const std::string& path) {
    overlay->Show(true);
    Node* node = Instantiate(*Resources::LoadTemplate(path), overlay->GetNode());
    return node ? node->GetComponent<T>() : nullptr;
  }
  void Show(OverlayContents* contents) {
    // The 2 is the current level's index, which the shop reports as the selected level until the
    // player changes it. The table must exist by now, because it is dereferenced here.
    routine = app->Routines().Start(overlay->CoShow(contents, nullptr, save, *table, *service, 2, false));
    Frames(2);
  }
  bool Showing() { return app->Routines().IsRunning(routine); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->RunFrame();
  }
  // Gives up silently after maxFrames, so a caller has to check Showing() to learn whether the
  // screen really closed.
  void RunUntilClosed(int maxFrames = 600) {
    for (int i = 0; i < maxFrames && Showing(); ++i) app->RunFrame();
  }
  // A press held for a few frames and lifted where it went down (pixels, bottom-up).
  void Tap(Vector2 at) {
    pointers.OnDown(0, at);
    // The overlay gets the pointer state once a frame, so without frames between down and up it
    // would first look when the press was already over.
    Frames(3);
    pointers.OnUp(0);
    Frames(2);
  }
  // A press that moves in even steps, one a frame, from `from` to `to`, rests a frame and is lifted.
  void Drag(Vector2 from, Vector2 to, int frames) {
    pointers.OnDown(0, from);
    Frames(1);
    for (int i = 1; i <= frames; ++i) {
      // Each position is worked out from the start rather than added up, so rounding does not
      // build up. A drag of 12 pixels over 10 frames moves 1.2 pixels a frame.
      pointers.OnMove(0, from + (to - from) * ((float)i / (float)frames));
      Frames(1);
    }
    pointers.OnMove(0, to);
    Frames(1);
    pointers.OnUp(0);
    Frames(2);
  }
  // Pointer 0 went down on empty space ({20, 20}) before the screen opened: lifting it leaves the
  // screen open, and a tap there then closes it.
  void LiftTheHeldFingerThenTap() {
    Frames(10);
    pointers.OnUp(0);
    Frames(3);
    EXPECT_TRUE(Showing());
    // The same spot as the held finger, so the one difference is that this press began while the
    // screen was open.
    Tap({20, 20});
    RunUntilClosed(5);
    EXPECT_FALSE(Showing());
  }
  Vector2 ScreenOf(Vector3 world) {
    // The result holds only for the camera's present position, so it is worked out right before
    // the tap that uses it. The depth is dropped.
    Vector3 s = overlay->camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Reads the data back from storage, apart from the save member, so a test can tell a purchase
  // that was really saved from one made only in memory.
  SaveData Stored() { return service->LoadUserData<SaveData>(); }
  // The shop with every man of the game's assets unveiled (owned when `owned`, else Default
  // only), in name order; null when one is missing from the row.
  SettingsScene18* ShowEveryMan(bool owned) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SourceAssets() / "Men"))
      names.push_back(entry.path().stem().string());
    // A directory is listed in no particular order, and tests pick men by their index in the row,
    // so the names are sorted.
    std::sort(names.begin(), names.end());
    std::string men;
    for (const std::string& name : names)
      men += (men.empty() ? "" : ", ") + ("{\"name\": \"" + name + "\", \"price\": 100}");
    table = LevelTable::Parse(R"({"rootPath": "Test", "levelNames": ["A"], "men": [)" + men + "]}");
    save.UnlockMan("Default");
    // Default was unlocked just above, so with owned false he stays the only man who is owned and
    // the rest are merely unveiled.
    for (const std::string& name : names) owned ? save.UnlockMan(name) : save.UnveilMan(name);
    auto* settings = MakeFrom<SettingsScene18>("SettingsScenes/SettingsScene18");
    if (!table || !settings) return nullptr;
    settings->ManualStart(false, false);
    Show(settings);
    return settings->Items().size() == names.size() ? settings : nullptr;
  }

  AdSdkStandIn::Settings adSettings;
  std::unique_ptr<Application> app;
  std::unique_ptr<SystemService> service;
  // Owns the node tree that the overlay pointer below points into, so resetting it ends the
  // overlay's life too.
  std::unique_ptr<Node> holder;
  OverlayScene* overlay = nullptr;
  PointerState pointers;
  SaveData save;
  std::unique_ptr<LevelTable> table;
  CoRunner::Id routine{};
};

}  // namespace

// --- the offer screen ---

class OfferTest : public OverlayScreensTest {
 protected:
  // Starts from a fresh save each time, so a test may make several offers in a row without money
  // or ownership left from the one before. The man must be one of the two in the table.
  void Offer(double money, const std::string& tableExtra = R"(, "moneyVisible": true)",
             const std::string& man = "Default") {
    UseTable(tableExtra);
    // The offered man is unveiled and not owned.
    save = SaveData();
    save.UnveilMan(man);
    save.AddMoney(money);
    offer = MakeFrom<OfferScene21>("OfferScenes/OfferScene21");
    ASSERT_NE(offer, nullptr);
    offer->ManualStart(man, false, false);
    Show(offer);
    ASSERT_NE(offer->OfferedMan(), nullptr);
  }
  OfferScene21* offer = nullptr;
};

TEST_F(OfferTest, BuyingWithMoneyPaysUnlocksSavesAndAccepts) {
  // Money covers the price: the button takes money even where the table hides money.
  for (const char* extra : {R"(, "moneyVisible": true)", R"(, "moneyVisible": false)"}) {
    SCOPED_TRACE(extra);
    Offer(250, extra);
    EXPECT_EQ(offer->buyButton.Price(), 100);
    EXPECT_TRUE(offer->buyButton.Clickable());
    // Calls the handler directly instead of tapping, so the test does not depend on where the
    // button is laid out. The price of 100 leaves 150 of the 250.
    offer->OnBuyButtonClick(offer->buyButton);
    RunUntilClosed();
    EXPECT_TRUE(offer->Accepted());
    EXPECT_EQ(save.Money(), 150);
    EXPECT_TRUE(save.IsUnlockedMan("Default"));
    EXPECT_TRUE(Stored().IsUnlockedMan("Default"));
    EXPECT_EQ(Stored().Money(), 150);
    // The second round makes its own screen in the same overlay, so the first one is cleared away
    // and a frame is run before it.
    overlay->DestroyContents();
    Frames(1);
  }
}

TEST_F(OfferTest, ATapOnEmptySpaceDeclinesAndATapOnTheManDoesNot) {
  Offer(0);
  // Price above the money and above the rewarded value (none here): an unbuyable price.
  EXPECT_EQ(offer->buyButton.Price(), 100);
  // The tap on the man comes first, because the tap on empty space ends the screen and nothing
  // could be tried after it.
  Tap(ScreenOf(offer->OfferedMan()->CenterPosition()));
  EXPECT_TRUE(Showing());
  Tap({20, 20});
  RunUntilClosed(5);
  EXPECT_FALSE(Showing());
  EXPECT_FALSE(offer->Accepted());
  EXPECT_FALSE(save.IsUnlockedMan("Default"));
}

TEST_F(OfferTest, AFingerHeldOnIntoTheOfferDoesNotDeclineItWhenLifted) {
  // Held through the level's end, as a player walking into the goal does.
  pointers.OnDown(0, {20, 20});
  Offer(0);
  LiftTheHeldFingerThenTap();
}

TEST_F(OfferTest, TheOfferedManIsPutDownOnHisFeetNotThrown) {
  for (const char* name : {"Default", "Runner"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    Offer(0, R"(, "moneyVisible": true)", name);
    Man& man = *offer->OfferedMan();
    // The starting height is read after the two frames that showing the screen takes. Over the
    // next 120 frames the highest point counts, not the last, so a man who is thrown up and falls
    // back still fails.
    float start = man.CenterPosition().y, highest = start;
    for (int i = 0; i < 120; ++i) {
      Frames(1);
      highest = std::max(highest, man.CenterPosition().y);
    }
    EXPECT_LT(highest, start + 0.15f);
    // Standing where he was put: his hips well above the floor.
    EXPECT_GT(man.CenterPosition().y, 0.9f);
  }
}

TEST_F(OfferTest, OnlyATapOnEmptySpaceDeclinesADragThereSwingsTheCameraInstead) {
  struct Case {
    float pixels;  // how far the press moves before it is lifted (1080 pixels = 1 normalised unit)
    bool declines;
  } cases[] = {{0, true}, {4, true}, {12, false}, {400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    TearDown();
    SetUp();
    Offer(0);
    Vector3 before = overlay->camera->GetNode()->Position();
    Drag({300, 200}, {300 + c.pixels, 200}, 10);
    RunUntilClosed(5);
    EXPECT_EQ(Showing(), !c.declines);
    EXPECT_FALSE(offer->Accepted());
    if (c.pixels > 100) {
      // The drag swung the camera sideways along its orbit, more than its own drift would.
      Vector3 moved = overlay->camera->GetNode()->Position() - before;
      EXPECT_GT(std::abs(moved.x), 0.5f);
    }
  }
}

TEST_F(OfferTest, AWatchedRewardedAdvertisementGrantsTheManAndAnUnwatchedOneLeavesTheOfferOpen) {
  struct Case {
    float autoCloseSeconds;
    bool granted;
  } cases[] = {{3, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoCloseSeconds);
    adSettings.autoCloseSeconds = c.autoCloseSeconds;
    TearDown();
    SetUp();
    // Price 100 above the money (0) but within the rewarded value.
    Offer(0, R"(, "moneyVisible": true, "rewardedValue": 5)");
    // The button shows 0 instead of 100 here, since the man is paid for by watching and not with
    // money. The money is still 0 at the end.
    ASSERT_EQ(offer->buyButton.Price(), 0);
    service->LoadRewarded();
    // Loading takes some frames, so readiness is polled, with a bound that keeps a load that never
    // finishes from hanging the test.
    for (int i = 0; i < 200 && !service->RewardedReady(); ++i) Frames(1);
    ASSERT_TRUE(service->RewardedReady());
    offer->OnBuyButtonClick(offer->buyButton);
    // In the case without a reward the screen stays open, so this runs all 400 frames, and the
    // checks below then show that nothing was granted in that time.
    RunUntilClosed(400);
    EXPECT_EQ(offer->Accepted(), c.granted);
    EXPECT_EQ(save.IsUnlockedMan("Default"), c.granted);
    EXPECT_EQ(Showing(), !c.granted);
    EXPECT_EQ(save.Money(), 0);
  }
}

TEST_F(OfferTest, TheCameraOrbitsAtItsDistanceWhateverTheDrag) {
  Offer(0);
  Camera& camera = *overlay->camera;
  Vector3 center(0, offer->cameraTargetY, 0);
  const Vector3 accels[] = {{50, 0, 0}, {0, -80, 10}, {0, 0, 0}};
  for (Vector3 a : accels)
    for (int i = 0; i < 30; ++i) {
      offer->UpdateCamera(a, camera, Vector3::zero(), 0.02f);
      EXPECT_NEAR((camera.GetNode()->Position() - center).Magnitude(), offer->cameraDistance, 1e-3f);
    }
  // A step of no time must leave the velocity at exactly zero, even with an acceleration given.
  offer->UpdateCamera(Vector3(1, 1, 1), camera, Vector3::zero(), 0);
  EXPECT_EQ(offer->CameraVelocity(), Vector3::zero());
}

// --- the settings and shop screen ---

class SettingsTest : public OverlayScreensTest {
 protected:
  // Only Default is unlocked and Runner is not even unveiled, so the row holds one man out of the
  // table's two. The speed meter has a price but is not unveiled either, which leaves the level
  // selection as the single item that can be for sale. Level index 4 is the frontier that the
  // level selection may reach.
  void Open(double money, bool levelSelectionOwned = false) {
    UseTable(R"(, "moneyVisible": true, "levelSelectionPrice": 1000, "speedMeterPrice": 500, "settingsVersion": 29)");
    save.UnlockMan("Default");
    save.AddMoney(money);
    save.OverrideLevelIndex(4);
    save.UnveilItem(SaveData::Item::LevelSelection);
    if (levelSelectionOwned) save.UnlockItem(SaveData::Item::LevelSelection);
    settings = MakeFrom<SettingsScene18>("SettingsScenes/SettingsScene18");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->colorPicker, nullptr);
    settings->ManualStart(false, false);
    Show(settings);
    ASSERT_EQ(settings->Items().size(), 1u);
  }
  SettingsScene18* settings = nullptr;
};

TEST_F(SettingsTest, TappingAnOwnedManChoosesHimAndClosesTheScreen) {
  Open(0);
  Tap(ScreenOf(settings->Items()[0].man->CenterPosition()));
  RunUntilClosed(5);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(settings->SelectedManName(), "Default");
}

TEST_F(SettingsTest, ATapOnEmptySpaceClosesWithoutChoosing) {
  Open(0);
  Tap({20, 20});
  RunUntilClosed(5);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(settings->SelectedManName(), "");
  // Still the index that was passed in when the screen was shown.
  EXPECT_EQ(settings->SelectedLevelIndex(), 2);
}

TEST_F(SettingsTest, AFingerHeldOnIntoTheScreenDoesNotCloseItWhenLifted) {
  pointers.OnDown(0, {20, 20});
  Open(0);
  LiftTheHeldFingerThenTap();
}

TEST_F(SettingsTest, BuyingAnItemWithMoneyPaysUnlocksSavesAndShowsTheLevelSelection) {
  Open(1500);
  ASSERT_EQ(settings->BuyableItems().size(), 1u);
  BuyableItem& row = *settings->BuyableItems()[0];
  EXPECT_EQ(row.NameText(), " Level Selection");
  settings->OnBuyButtonClick(row.Button());
  Frames(3);
  // The level selection costs 1000 of the 1500. The 500 left still covers the colouring at 300,
  // which is why the man's button stays clickable further down.
  EXPECT_EQ(save.Money(), 500);
  EXPECT_TRUE(save.IsUnlockedItem(SaveData::Item::LevelSelection));
  EXPECT_TRUE(Stored().IsUnlockedItem(SaveData::Item::LevelSelection));
  EXPECT_FALSE(row.shown);
  // The colouring offer of the owned man (300) is refreshed against the money left.
  ASSERT_TRUE(settings->Items()[0].button);
  EXPECT_TRUE(settings->Items()[0].button->Clickable());
}

TEST_F(SettingsTest, MoneySpentOnAManLeavesNoItemRowPressableThatTheRestCannotPay) {
  Open(1200);
  ASSERT_EQ(settings->BuyableItems().size(), 1u);
  // This reference is kept across the man's purchase on purpose: the same button must lose its
  // clickability when the money changes, while its price stays at 1000.
  Velbo::HyperCasual::BuyButton& row = settings->BuyableItems()[0]->Button();
  EXPECT_TRUE(row.Clickable());
  // The man's colouring (300) leaves 900, short of the level selection's 1000.
  ASSERT_TRUE(settings->Items()[0].button);
  settings->OnBuyButtonClick(*settings->Items()[0].button);
  Frames(3);
  EXPECT_EQ(save.Money(), 900);
  EXPECT_FALSE(row.Clickable());
  EXPECT_EQ(row.Price(), 1000);
}

TEST_F(SettingsTest, TheLevelSelectionChoosesWithinTheFrontier) {
  Open(0, true);
  settings->levelSelection.Previous();
  EXPECT_EQ(settings->SelectedLevelIndex(), 1);
  // From index 1, five steps would lead to 6, but the selection stops at the frontier, 4, although
  // the table goes on to index 5.
  for (int i = 0; i < 5; ++i) settings->levelSelection.Next();
  EXPECT_EQ(settings->SelectedLevelIndex(), 4);
}

TEST_F(SettingsTest, TheLevelSelectionsArrowsClickLikeTheOtherButtons) {
  struct Heard : Velbo::ISoundManager {
    std::vector<std::string> names;
    int PlaySe(const std::string& name, float, bool, bool, float, float, bool) override {
      names.push_back(name);
      return 0;
    }
  } heard;
  service->SetSoundManager(&heard);
  Open(0, true);
  Frames(2);
  // Opening the screen must be silent, so that the single sound heard afterwards can only come
  // from the arrow.
  EXPECT_TRUE(heard.names.empty());
  settings->levelSelection.Previous();
  Frames(2);
  EXPECT_EQ(heard.names, std::vector<std::string>{"決定ボタンを押す7"});
  // The listener is a local of this test and is gone before TearDown runs, so the service must let
  // go of its pointer here.
  service->SetSoundManager(nullptr);
}

TEST_F(SettingsTest, TheRowDragKeepsTheCameraWithinItsEndsAndBouncesBack) {
  Open(0);
  Camera& camera = *overlay->camera;
  float lo = settings->MinCameraX(), hi = settings->MaxCameraX();
  // With a single man in the row the camera's range is exactly one interval wide.
  EXPECT_FLOAT_EQ(hi - lo, settings->manInterval);
  bool bounced = false;
  for (int i = 0; i < 120; ++i) {
    // The drag pushes to the right for 40 steps and is let go for 80. A velocity below zero at any
    // point shows the bounce off the right end, and by the last step the motion must have nearly
    // died down.
    settings->UpdateRowDrag(0.02f, i < 40, i < 40 ? 3.0f : 0.0f, camera);
    float x = camera.GetNode()->Position().x;
    EXPECT_GE(x, lo - 1e-5f);
    EXPECT_LE(x, hi + 1e-5f);
    bounced |= settings->CameraVelocityX() < 0;
  }
  EXPECT_TRUE(bounced);
  EXPECT_LT(std::abs(settings->CameraVelocityX()), 0.5f);
}

// --- the scene itself ---

class CountingScene : public MultiPhysicsScene {
 public:
  int steps = 0;
  // Runs once per sub-step, so the count tells how many sub-steps the ten driver steps were turned
  // into.
  void OnFixedUpdate(float) override { ++steps; }
};

TEST(MultiPhysicsSceneTest, TheTimeScaleSetsHowManySubStepsADriverStepRuns) {
  struct Case {
    float scale;
    int steps;
  } cases[] = {{1, 10}, {0.5f, 5}, {2, 20}, {0, 0}};
  for (const Case& c : cases) {
    Node root("Scene");
    root.AddComponent<PhysicsScene>();
    auto* scene = root.AddComponent<CountingScene>();
    scene->SetPhysicsTimeScale(c.scale);
    for (int i = 0; i < 10; ++i) scene->ManualFixedUpdate(Time::FixedDeltaTime());
    EXPECT_EQ(scene->steps, c.steps) << c.scale;
  }
}

TEST_F(OverlayScreensTest, TheBackgroundFillsTheCameraViewAtAnyAspect) {
  UseTable("");
  for (Vector2 size : {Vector2(1080, 1920), Vector2(1920, 1080), Vector2(1000, 1000)}) {
    Screen::SetSize((int)size.x, (int)size.y);
    auto* contents = Make<OfferScene21>();
    Show(contents);
    Vector3 s = overlay->background->GetNode()->localScale;
    EXPECT_NEAR(s.x / s.y, size.x / size.y, 1e-4f);
    // The height the camera sees at the background's distance is twice the tangent of half the
    // vertical field of view times that distance. The width then follows from the aspect.
    float h = 2 * std::tan(overlay->camera->fieldOfView * Mathf::Deg2Rad / 2) * overlay->backgroundDistance;
    EXPECT_NEAR(s.y, h, 1e-3f);
    overlay->DestroyContents();
    // Nobody closed this screen, so its routine is stopped by hand before the next Show overwrites
    // the id.
    app->Routines().Stop(routine);
    Frames(1);
  }
}

class OverlaySceneLoadTest : public StorageTest {};

// The template is a real one, but a man's. The holder has to stay null too, so that a failed load
// leaves no tree behind.
TEST_F(OverlaySceneLoadTest, ATemplateWithoutAnOverlaySceneOnTopYieldsNothing) {
  std::unique_ptr<Node> holder;
  EXPECT_EQ(OverlayScene::Load("Men/Default", holder), nullptr);
  EXPECT_EQ(holder, nullptr);
}

TEST_F(SettingsTest, BoughtColouringStartsAtOnceAndAnEmptyTapCancelsItBeforeClosing) {
  Open(500);
  ASSERT_TRUE(settings->Items()[0].button);
  settings->OnBuyButtonClick(*settings->Items()[0].button);
  Frames(3);
  EXPECT_EQ(save.Money(), 200);
  EXPECT_TRUE(Stored().IsUnlockedColoring("Default"));
  // The purchase of 300 out of 500 goes straight into colouring man 0, without another click. His
  // sale button gives way to the colouring button.
  EXPECT_EQ(settings->ColoringIndex(), 0);
  EXPECT_FALSE(settings->Items()[0].button);
  EXPECT_TRUE(settings->Items()[0].coloringButton);
  // Confirming stores the picker's colour; colouring again and tapping empty space clears it.
  settings->colorPicker->SetColor(Color(1, 0, 0, 1));
  // The same call both starts and confirms: for the man now in colouring it stores the picker's
  // colour and ends, otherwise it begins colouring him.
  settings->OnClickColoring(0, save);
  ASSERT_TRUE(save.GetManColor("Default"));
  EXPECT_NEAR(save.GetManColor("Default")->x, 1, 1e-4f);
  settings->OnClickColoring(0, save);
  // The first empty tap only ends the colouring, drops the stored colour and marks the save as
  // changed. It takes a second one, with no colouring going on, to close the screen.
  Tap({20, 20});
  EXPECT_TRUE(Showing());
  EXPECT_EQ(settings->ColoringIndex(), -1);
  EXPECT_FALSE(save.GetManColor("Default"));
  EXPECT_TRUE(settings->SaveDataDirty());
  Tap({20, 20});
  RunUntilClosed(5);
  EXPECT_FALSE(Showing());
}

TEST_F(SettingsTest, TheSphereShowsAtTheColouredManATapOnItChoosesTheColourAndTappingHimKeepsIt) {
  Open(0);
  save.UnlockColoring("Default");
  SphereColorPicker& picker = *settings->colorPicker;
  EXPECT_FALSE(picker.GetNode()->ActiveInHierarchy());
  settings->OnClickColoring(0, save);
  ASSERT_EQ(settings->ColoringIndex(), 0);
  Man& man = *settings->Items()[0].man;
  EXPECT_TRUE(picker.GetNode()->ActiveInHierarchy());
  Vector3 center = picker.GetNode()->Position();
  EXPECT_LT((center - (man.GetNode()->Position() + Vector3(0, 2.2f, -1))).Magnitude(), 1e-4f);
  // No saved colour: the sphere starts at yellow.
  EXPECT_NEAR(picker.GetColor().b, 0, 1e-3f);

  // A point on the camera's side of the sphere, up and to the right of its middle.
  float radius = 0.45f;
  Vector3 point = center + Vector3(0.35f, 0.3f, -0.9f).Normalized() * radius;
  // Colours belong to directions in the sphere's own frame, so the world offset is turned back by
  // the sphere's rotation. This is done before the tap, so that a later turn of the sphere cannot
  // change the expected colour.
  Vector3 local = Quaternion::Inverse(picker.GetNode()->Rotation()) * (point - center);
  Color expected = SphereColorPicker::ColorOfDirection(local.Normalized());
  Tap(ScreenOf(point));
  Frames(120);
  EXPECT_TRUE(Showing());
  Color chosen = picker.GetColor();
  EXPECT_NEAR(chosen.r, expected.r, 0.03f);
  EXPECT_NEAR(chosen.g, expected.g, 0.03f);
  EXPECT_NEAR(chosen.b, expected.b, 0.03f);

  // Tapping the man in colouring keeps the colour for him and closes with him chosen.
  Tap(ScreenOf(man.CenterPosition()));
  RunUntilClosed(5);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(settings->SelectedManName(), "Default");
  EXPECT_TRUE(settings->SaveDataDirty());
  ASSERT_TRUE(save.GetManColor("Default"));
  ExpectNear(*save.GetManColor("Default"), Vector3(chosen.r, chosen.g, chosen.b), 1e-4f);
  // What the driver saves is what the next start reads.
  service->SaveUserData(save);
  ASSERT_TRUE(Stored().GetManColor("Default"));
  EXPECT_NEAR(Stored().GetManColor("Default")->x, chosen.r, 1e-4f);
}

// A man not owned yet stands as a silhouette: every material he draws with, his face, looks and
// gear included, is the locked material of its name; an owned man keeps his own.
TEST_F(OverlayScreensTest, LockedMenAreSilhouettesLooksIncludedAndOwnedMenKeepTheirOwnLooks) {
  auto* settings = ShowEveryMan(false);
  ASSERT_NE(settings, nullptr);

  // Finds the locked material by name and gives null when there is none of that name.
  auto locked = [&](const Material& m) -> const Material* {
    for (auto& l : settings->LockedMaterials())
      if (l->name == m.name) return l.get();
    return nullptr;
  };
  auto wearsLocked = [&](const Material& m) {
    // The name alone would not do, since an owned man's own materials can share it. The base
    // colour must match as well.
    const Material* l = locked(m);
    return l && m.GetColor("_BaseColor") == l->GetColor("_BaseColor");
  };
  for (const auto& item : settings->Items()) {
    SCOPED_TRACE(item.manName);
    ASSERT_NE(item.man, nullptr);
    bool owned = item.manName == "Default";
    int materials = 0;
    for (auto* r : item.man->GetNode()->GetComponentsInChildren<MeshRenderer>(true))
      for (auto& m : r->SharedMaterials()) {
        if (!m) continue;
        ++materials;
        EXPECT_EQ(wearsLocked(*m), !owned) << m->name;
      }
    // The cut face's material belongs to the part and not to the renderers walked above, so it is
    // checked separately, or a locked man could show his true colours when cut.
    for (auto* part : item.man->GetNode()->GetComponentsInChildren<ManPart>(true))
      if (part->CutFaceMaterial()) {
        EXPECT_EQ(wearsLocked(*part->CutFaceMaterial()), !owned);
      }
    // Keeps the loops from passing on a man for whom no materials were found.
    EXPECT_GT(materials, 10);
  }
}

TEST_F(OverlayScreensTest, MenOnShowHoldTheirHeadsUprightFacingTheCamera) {
  auto* settings = ShowEveryMan(true);
  ASSERT_NE(settings, nullptr);
  // The worst tilt from upright and turn away from the camera over seconds 2 to 6 of standing.
  std::map<std::string, std::pair<float, float>> worst;
  for (int frame = 0; frame < 360; ++frame) {
    Frames(1);
    if (frame < 120) continue;
    for (const auto& item : settings->Items()) {
      auto* man = dynamic_cast<ManTenParts*>(item.man);
      ASSERT_TRUE(man && man->head) << item.manName;
      Node* head = man->head->GetNode();
      Vector3 forward = head->Forward();
      // Flattening the direction keeps the two measures apart: nodding counts only as tilt, and
      // turn is the angle about the vertical from the camera's side, which is towards negative z.
      forward.y = 0;
      auto& [tilt, turn] = worst[item.manName];
      tilt = std::max(tilt, Vector3::Angle(head->Up(), Vector3::up()));
      turn = std::max(turn, Vector3::Angle(forward, Vector3(0, 0, -1)));
    }
  }
  // Left to their walking controllers, the heads hung on the neck's limit, 40 to 52 degrees from
  // upright, and the default walkers' turned up to 50 degrees away.
  for (const auto& [name, w] : worst) {
    EXPECT_LT(w.first, 20) << name;
    EXPECT_LT(w.second, 20) << name;
  }
}

TEST_F(OverlayScreensTest, TheShopRowKeepsItsWidthOnNarrowScreensAndDrawsNoButtonCut) {
  auto halfWidthAtRow = [&] {
    Camera& camera = *overlay->camera;
    // The men stand at z 0 and the camera at a negative z, so the row's depth is the negated z.
    // The world point at the right screen edge at that depth, less the camera's x, is half the
    // visible width.
    float depth = -camera.GetNode()->Position().z;
    Vector3 edge = camera.ScreenToWorldPoint(Vector3((float)Screen::Width(), (float)Screen::Height() / 2, depth));
    return edge.x - camera.GetNode()->Position().x;
  };
  float designed = 0;
  for (Vector2 size : {Vector2(1080, 1920), Vector2(1080, 2400), Vector2(720, 1280), Vector2(1440, 1920)}) {
    SCOPED_TRACE(std::to_string((int)size.x) + "x" + std::to_string((int)size.y));
    Screen::SetSize((int)size.x, (int)size.y);
    save = SaveData();
    auto* settings = ShowEveryMan(false);
    ASSERT_NE(settings, nullptr);
    float half = halfWidthAtRow();
    if (designed == 0) designed = half;
    // 0.5625 is 1080 / 1920, the first size, which sets the reference. 1080 x 2400 gives 0.45 and
    // must show the same width, while 1440 x 1920 gives 0.75 and is exempt.
    if (size.x / size.y <= 0.5625f) {
      EXPECT_NEAR(half, designed, 1e-3f);
    }
    Node* camera = overlay->camera->GetNode();
    auto& items = settings->Items();
    // Moves the camera over its whole range in small steps, so that each button passes the
    // screen's edges. A button that sticks out on either side must be fully faded, and a fully
    // faded one must not count as shown.
    for (float x = settings->MinCameraX(); x <= settings->MaxCameraX(); x += 0.05f) {
      camera->SetPosition(Vector3(x, camera->Position().y, camera->Position().z));
      Frames(1);
      for (const auto& item : items) {
        if (!item.button) continue;  // the owned man's colouring is not for sale here
        // The rectangle is only as fresh as the last layout, so the button is laid out for the
        // present screen size before it is read.
        item.button->Layout(Velbo::UiLayout::FromScreen());
        const auto& rect = item.button->Button().rect;
        bool whole = rect.min.x >= 0 && rect.max.x <= size.x;
        if (!whole) {
          EXPECT_EQ(item.buttonAlpha, 0) << item.manName << " at camera x " << x;
        }
        EXPECT_EQ(item.button->Button().shown, item.buttonAlpha > 0);
      }
    }
    // Centred on a man, he and both his neighbours show their buttons in full.
    float third = items[3].man->GetNode()->Position().x;
    camera->SetPosition(Vector3(third, camera->Position().y, camera->Position().z));
    Frames(1);
    for (int j : {2, 3, 4}) EXPECT_EQ(items[j].buttonAlpha, 1) << items[j].manName;
    overlay->DestroyContents();
    app->Routines().Stop(routine);
    Frames(1);
  }
}

TEST_F(OverlayScreensTest, TheColourSphereLeavesTheColouredMansHeadInSight) {
  auto* settings = ShowEveryMan(true);
  ASSERT_NE(settings, nullptr);
  SphereColorPicker& picker = *settings->colorPicker;
  Node* camera = overlay->camera->GetNode();
  for (int j = 0; j < (int)settings->Items().size(); ++j) {
    const auto& item = settings->Items()[j];
    SCOPED_TRACE(item.manName);
    save.UnlockColoring(item.manName);
    // The camera is centred on the man before the colouring starts, so each one is judged from the
    // same view.
    camera->SetPosition(Vector3(item.man->GetNode()->Position().x, camera->Position().y, camera->Position().z));
    settings->OnClickColoring(j, save);
    ASSERT_EQ(settings->ColoringIndex(), j);
    // What the head draws, its looks included, stays below the sphere's outline, which stays on
    // the screen.
    Node* head = dynamic_cast<ManTenParts*>(item.man)->head->GetNode();
    float headTop = SettingsScene18::HighestOnScreen(*head, *overlay->camera);
    Vector3 center = picker.GetNode()->Position();
    // The scale is the sphere's diameter, so half of it is the radius.
    float radius = 0.5f * picker.GetNode()->LossyScale().y;
    float sphereBottom = SettingsScene18::LowestOnScreen(center, radius, *overlay->camera);
    float sphereTop = ScreenOf(center + Vector3(0, radius, 0)).y;
    // Screen heights grow upwards, so a larger value means that the sphere's lower edge is above
    // the head.
    EXPECT_GT(sphereBottom, headTop);
    EXPECT_LT(sphereTop, (float)Screen::Height());
    // The second click confirms and ends this man's colouring, so the next man starts with none
    // going on.
    settings->OnClickColoring(j, save);
    ASSERT_EQ(settings->ColoringIndex(), -1);
  }
}
