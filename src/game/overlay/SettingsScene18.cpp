/*
 * Runs the screen where the men stand in a row to be chosen, bought or coloured, beside item
 * offers, the level selection and the vibration toggle. InitializeForShow builds the row and
 * prices from the save data; CoShow then loops, carrying out a purchase whenever `clickedButton`
 * is set, until `end` is set. ManualUpdate runs alongside it, also while a purchase waits for an
 * advertisement, and handles taps, widgets and the camera. An index into `items` is at once a
 * man's place in the row, his button's id and the value of `coloringIndex`, so entries must keep
 * their order.
 */
#include "game/overlay/SettingsScene18.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/input/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/ManPart.h"
#include "game/men/ManTenParts.h"
#include "game/overlay/OverlayScene.h"
#include "game/overlay/ScreenMen.h"

TW_REGISTER_COMPONENT(SettingsScene18)

using ShopItem = SaveData::Item;

namespace {
// The longest way, in normalized screen units, that a pointer may move between press and release
// and still count as a tap on the colour sphere or on empty space. Men are not held to it.
constexpr float kTapSlop = 0.005f;
constexpr float kSeVolume = -6;
// Item rows above the bottom edge, from the lowest up (reference units).
constexpr float kFirstRowY = -96;
constexpr float kRowSpacing = 78;
// How the colour sphere is raised over a tall man's head: at most a metre, in steps of 2 cm.
constexpr int kPickerLiftSteps = 50;
constexpr float kPickerLiftStep = 0.02f;
}  // namespace

SettingsScene18::SettingsScene18() {
  moneyView.anchor = {1, 0};
  levelSelection.anchor = {0.5f, 0};
  levelSelection.offset = {0, 150};
  // Shares its place with the level selection: InitializeForShow hides one of the two, and buying
  // the level selection swaps them.
  levelIndexView.anchor = {0.5f, 0};
  levelIndexView.offset = {0, 150};
  vibrationToggleButton.anchor = {0, 0};
  vibrationToggleButton.offset = {60, 60};
  vibrationToggleButton.diameter = 80;
}

SettingsScene18::~SettingsScene18() = default;

void SettingsScene18::ManualStart(bool supported, bool vibrationEnabled) {
  vibrationSupported = supported;
  lockedMaterials.clear();
  for (const Material& m : lockedManMaterials) lockedMaterials.push_back(std::make_shared<Material>(m));
  levelSelection.ManualStart();
  vibrationToggleButton.ManualStart(supported, vibrationEnabled);
  if (colorPicker) {
    colorPicker->ManualStart();
    // Read before PlacePicker moves the sphere: the position set in the template becomes the
    // offset from whichever man is being coloured.
    colorPickerOffset = colorPicker->GetNode()->localPosition;
    PlacePicker(nullptr);
  }
}

// Shows the sphere over the given man, or hides it for null. The level selection is attached or
// detached only when `levelWidgetsAway` changes, so repeated calls do not attach it twice.
void SettingsScene18::PlacePicker(const Man* coloured) {
  if (!colorPicker) return;
  Node* node = colorPicker->GetNode();
  node->SetActive(coloured != nullptr);
  // The level widgets sit where the sphere shows: they leave while it does.
  if (module && (coloured != nullptr) != levelWidgetsAway) {
    if (coloured)
      levelSelection.DetachFrom(*module);
    else
      levelSelection.AttachTo(*module);
  }
  levelWidgetsAway = coloured != nullptr;
  if (!coloured) {
    colorPicker->MoveTo(GetNode()->Position());
    return;
  }
  Vector3 at = coloured->GetNode()->Position() + colorPickerOffset;
  auto* parts = dynamic_cast<const ManTenParts*>(coloured);
  if (shownCamera && parts && parts->head) {
    float radius = 0.5f * node->LossyScale().y;
    float headTop = HighestOnScreen(*parts->head->GetNode(), *shownCamera);
    // Raises the sphere until its lowest point on the screen is above the head's highest. The
    // projection changes with the position, so the height is searched for in steps: a needed lift
    // of 0.15 takes 8 steps and ends at 0.16. After 50 steps the sphere stays where it is, even if
    // it still overlaps.
    for (int step = 0; step < kPickerLiftSteps && LowestOnScreen(at, radius, *shownCamera) <= headTop; ++step)
      at.y += kPickerLiftStep;
  }
  colorPicker->MoveTo(at);
}

void SettingsScene18::AttachWidgets(PointerModule& pointerModule) {
  // Remembered so that buttons made later, during the showing, can join the module by themselves.
  module = &pointerModule;
  levelSelection.AttachTo(pointerModule);
  vibrationToggleButton.AttachTo(pointerModule);
  for (Item& item : items) {
    if (item.button) item.button->AttachTo(pointerModule);
    if (item.coloringButton) item.coloringButton->AttachTo(pointerModule);
  }
  for (auto& row : buyableItems) row->Button().AttachTo(pointerModule);
}

void SettingsScene18::DetachWidgets(PointerModule& pointerModule) {
  levelSelection.DetachFrom(pointerModule);
  vibrationToggleButton.DetachFrom(pointerModule);
  for (Item& item : items) {
    if (item.button) item.button->DetachFrom(pointerModule);
    if (item.coloringButton) item.coloringButton->DetachFrom(pointerModule);
  }
  for (auto& row : buyableItems) row->Button().DetachFrom(pointerModule);
  module = nullptr;
}

// The id is the man's index in `items`. A price of 0 stands for a rewarded advertisement, so
// callers use three forms: (p, true) sells for money, (0, false) offers the advertisement, and (p,
// false) shows a price that is out of reach.
std::unique_ptr<SettingsScene18::BuyButton> SettingsScene18::MakeButton(int id, double price, bool buyable) {
  auto button = std::make_unique<BuyButton>();
  button->anchor = {0, 0};
  button->size = {150, 72};
  button->ManualStart(this, id, price, buyable);
  if (module) button->AttachTo(*module);
  return button;
}

void SettingsScene18::DestroyButton(std::unique_ptr<BuyButton>& button) {
  if (!button) return;
  if (module) button->DetachFrom(*module);
  // A pending click on this button is dropped before it is freed; otherwise `clickedButton` would
  // dangle and the purchase coroutines would use it.
  if (clickedButton == button.get()) clickedButton = nullptr;
  button.reset();
}

void SettingsScene18::PlaceMan(Man& man, int index) {
  Vector3 origin = GetNode()->Position();
  // ManualFixedUpdate works out the same x as the spot his springs pull him to, so the two
  // formulas must change together. With firstManX -1 and manInterval 2, index 3 stands 5 from the
  // origin.
  ScreenMen::Stand(man, Vector3(origin.x + firstManX + manInterval * (float)index, origin.y, origin.z));
  man.Fix(fixPid);
}

void SettingsScene18::InitializeForShow(SaveData& saveData, const LevelTable& levelTable, int currentLevelIndex,
                                        Camera& camera, bool budgeVisible) {
  selectedManName.clear();
  end = false;
  clickedButton = nullptr;
  cameraVelocityX = 0;
  raycasts.clear();
  saveDataDirty = false;
  currentLevel = currentLevelIndex;
  // PlacePicker has no camera parameter and measures the head and the sphere through this one.
  shownCamera = &camera;
  coloringIndex = -1;

  moneyView.ManualStart();
  if (levelTable.MoneyVisible())
    moneyView.Show(saveData.Money());
  else
    moneyView.Hide();

  levelSelection.Show(currentLevelIndex, saveData.LevelIndex());
  // Set to the level shown at the start, so that ManualUpdate does not play the arrow click on
  // opening.
  heardLevelIndex = currentLevelIndex;
  levelIndexView.Show(currentLevelIndex);
  if (saveData.IsUnlockedItem(ShopItem::LevelSelection))
    levelIndexView.Hide();
  else
    levelSelection.Hide();

  for (auto& item : items) DestroyButton(item.button);
  double money = saveData.Money();
  // What one advertisement is worth at the player's progress; anything priced at or below it can
  // be had by watching one.
  double rewarded = levelTable.CalcRewardedValue(saveData.LevelIndex());
  int usingPosition = 0, interestingPosition = 0;
  const auto& men = saveData.Men();
  for (int k = 0; k < (int)men.size(); ++k) {
    const std::string& name = men[k].Name();
    bool owned = men[k].Unlocked();
    if (name == saveData.UsingMan()) usingPosition = k;
    // Men are looked up by name, so one already standing in the row is reused and gets only a new
    // button.
    auto found = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.manName == name; });
    if (found == items.end()) {
      Man* man = ScreenMen::Make(name, GetNode(), &dummyLevel, owned ? nullptr : &lockedMaterials,
                                 saveData.GetManColor(name), GetNode()->Position());
      // Men whose template is not there are left out of the row.
      if (!man) continue;
      items.push_back(Item{man, nullptr, nullptr, name});
      // Adding to the vector may move its storage, so the iterator is taken anew.
      found = items.end() - 1;
    }
    // The index in the row, not in the save data: men without a template are skipped and leave no
    // gap.
    int j = (int)(found - items.begin());
    PlaceMan(*found->man, j);
    if (owned) {
      interestingPosition = k;
      // Nothing is left to sell for a man whose colouring is unlocked, so he gets the colouring
      // button and no price.
      if (men[k].ColoringUnlocked()) {
        CreateColoringButton(j);
        continue;
      }
      double p = levelTable.GetColoringPrice(name);
      if (levelTable.MoneyVisible() && p <= money)
        found->button = MakeButton(j, p, true);
      else if (p <= rewarded)
        found->button = MakeButton(j, 0, false);
      // The icon marks a button that sells colouring. When neither money nor an advertisement
      // covers the price there is no button at all, unlike for a locked man, whose price is shown
      // anyway.
      if (found->button) found->button->ShowExtraIcon();
    } else {
      double p = levelTable.GetManPrice(name);
      // Money comes first, then the advertisement. With 300 in hand and a price of 500, a rewarded
      // value of 600 gives an advertisement button, and one of 400 gives a button that shows 500
      // but cannot buy.
      if (levelTable.MoneyVisible() && p <= money) {
        found->button = MakeButton(j, p, true);
        interestingPosition = k;
      } else if (p <= rewarded) {
        found->button = MakeButton(j, 0, false);
        interestingPosition = k;
      } else {
        found->button = MakeButton(j, p, false);
      }
    }
  }

  // How far the camera may go, in intervals from the outermost men: -0.5 lets it pass them by half
  // an interval, 0 stops it on them.
  cameraEdgeOffset = -0.5f;
  int start = usingPosition;
  if (levelTable.SettingsVersion() >= 30) {
    start = budgeVisible ? interestingPosition : usingPosition;
    cameraEdgeOffset = 0;
  } else if (levelTable.SettingsVersion() == 20) {
    start = interestingPosition;
  }
  Log::Info(std::to_string(start) + " " + std::to_string(usingPosition) + " " + std::to_string(interestingPosition));
  // The upper bound is kept at 0 for an empty row, since clamp needs its bounds in order.
  start = std::clamp(start, 0, std::max(0, (int)items.size() - 1));
  Node* cam = camera.GetNode();
  Vector3 c = cam->Position();
  c.x = GetNode()->Position().x + firstManX + manInterval * (float)start;
  // At either end the camera starts half an interval inwards, so that a neighbour comes into view.
  // With a single man both shifts apply and cancel out.
  if (start == 0) c.x += manInterval / 2;
  if (start == (int)items.size() - 1) c.x -= manInterval / 2;
  cam->SetPosition(c);

  tapForceEnabled = levelTable.SettingsVersion() > 20;

  // The old rows' buttons leave the module before the rows are destroyed.
  for (auto& row : buyableItems)
    if (module) row->Button().DetachFrom(*module);
  buyableItems.clear();
  for (ShopItem item : saveData.EnumerateUnveiledAndLockedItems()) {
    double p = levelTable.GetItemPrice(item);
    // The price to show, 0 meaning an advertisement. With a rewarded value of 500 and 100 in hand,
    // an item at 800 shows 800, while one at 300 is offered for an advertisement; with 300 in hand
    // it costs 300. When money is hidden, an item is offered for an advertisement or left out.
    double v;
    if (levelTable.MoneyVisible())
      v = p > rewarded ? p : (p > money ? 0 : p);
    else if (p <= rewarded)
      v = 0;
    else
      continue;
    if (v >= 10000000000.0) continue;
    auto row = std::make_unique<BuyableItem>();
    // Counts the rows already added, so skipped items leave no gap: the rows stand at -96, -174,
    // -252 and so on.
    row->offset = {0, kFirstRowY - kRowSpacing * (float)buyableItems.size()};
    row->ManualStart(this, item, -1, v, v <= money);
    if (module) row->Button().AttachTo(*module);
    buyableItems.push_back(std::move(row));
  }
}

Co SettingsScene18::CoShow(SaveData& saveData, const LevelTable& levelTable, SystemService& systemService,
                           int currentLevelIndex, Camera& camera, OverlayScene&, bool budgeVisible) {
  InitializeForShow(saveData, levelTable, currentLevelIndex, camera, budgeVisible);
  while (!end) {
    if (vibrationToggleButton.Clicked()) {
      vibrationToggleButton.ResetClicked();
      systemService.SetEnableVibration(vibrationToggleButton.On());
      // Buzzes after the setting is stored, so the player feels at once what was switched on.
      if (vibrationToggleButton.On()) systemService.VibrateWeak();
    }
    if (clickedButton) {
      // Each of the two coroutines acts only on a button of its own kind. The first clears
      // `clickedButton` once it has dealt with an item, so the second then returns at once.
      co_await CoUnlockItem(saveData, levelTable, systemService);
      co_await CoUnlockMan(saveData, levelTable, systemService);
    }
    co_await NextFrame{};
  }
}

Co SettingsScene18::CoWatchRewarded(BuyButton& button, SystemService& systemService, bool& received) {
  PlaySe(systemService, "決定ボタンを押す7", kSeVolume);
  // Keeps the button from being pressed again during the advertisement. Without a reward it is
  // made active again and another advertisement is requested; with one, the button is left to the
  // caller.
  button.Inactivate();
  co_await systemService.CoShowRewarded();
  received = systemService.LastRewardedReceived();
  if (!received) {
    button.Activate();
    systemService.LoadRewarded();
  }
}

Co SettingsScene18::CoUnlockItem(SaveData& saveData, const LevelTable& levelTable, SystemService& systemService) {
  auto row = std::find_if(buyableItems.begin(), buyableItems.end(),
                          [&](const auto& r) { return &r->Button() == clickedButton; });
  if (row == buyableItems.end()) co_return;
  BuyableItem& item = **row;
  double price = item.Button().Price();
  bool bought = false;
  if (price == 0) {
    co_await CoWatchRewarded(item.Button(), systemService, bought);
    if (bought && levelTable.NeedsLoadingRewarded(saveData, 1.25)) systemService.LoadRewarded();
  } else if (saveData.SpendMoney(price)) {
    moneyView.SetDelta(-price);
    // The money left may no longer cover other prices, so all buttons are priced again.
    RefreshManButtons(saveData, levelTable);
    bought = true;
  }
  if (bought) {
    PlaySe(systemService, "決定ボタンを押す10", kSeVolume);
    saveData.UnlockItem(item.Item());
    systemService.SaveUserData(saveData);
    // The whole save data has just been written, including any colour change that was still
    // waiting.
    saveDataDirty = false;
    // The row is only hidden, not erased; the list is rebuilt by InitializeForShow.
    item.shown = false;
    if (module) item.Button().DetachFrom(*module);
    if (item.Item() == ShopItem::LevelSelection) {
      levelSelection.Show(currentLevel, saveData.LevelIndex());
      levelIndexView.Hide();
    }
  }
  // Cleared on failure too, or the loop in CoShow would try the same purchase again every frame.
  clickedButton = nullptr;
}

Co SettingsScene18::CoUnlockMan(SaveData& saveData, const LevelTable& levelTable, SystemService& systemService) {
  auto found = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.button.get() == clickedButton; });
  // With no click pending, the search above matches the first man without a button, as both
  // pointers are null, so `clickedButton` has to be tested as well.
  if (!clickedButton || found == items.end()) co_return;
  int j = (int)(found - items.begin());
  double price = clickedButton->Price();
  bool bought = false;
  if (price == 0) {
    co_await CoWatchRewarded(*clickedButton, systemService, bought);
  } else if (saveData.SpendMoney(price)) {
    moneyView.SetDelta(-price);
    bought = true;
  }
  // The advertisement's frames may have changed the list's storage; find the item again.
  Item& item = items[j];
  if (bought) {
    PlaySe(systemService, "決定ボタンを押す10", kSeVolume);
    if (saveData.IsUnlockedMan(item.manName)) {
      // The button sold colouring: he is coloured at once.
      saveData.UnlockColoring(item.manName);
      CreateColoringButton(j);
      OnClickColoring(j, saveData);
      systemService.SaveUserData(saveData);
      saveDataDirty = false;
      DestroyButton(item.button);
    } else {
      saveData.UnlockMan(item.manName);
      // He was made with the locked materials, so he is replaced by a new man wearing his own and
      // put in the same place.
      ScreenMen::Destroy(item.man);
      item.man = ScreenMen::Make(item.manName, GetNode(), &dummyLevel, nullptr, std::nullopt, GetNode()->Position());
      if (item.man) PlaceMan(*item.man, j);
      double c = levelTable.GetColoringPrice(item.manName);
      double rewarded = levelTable.CalcRewardedValue(saveData.LevelIndex());
      // The button that sold the man goes on to sell his colouring, for money or an advertisement,
      // or disappears if neither covers it.
      if (c <= saveData.Money()) {
        item.button->Reset(c, true);
        item.button->ShowExtraIcon();
      } else if (c <= rewarded) {
        item.button->Reset(0, false);
        item.button->ShowExtraIcon();
      } else {
        DestroyButton(item.button);
      }
      systemService.SaveUserData(saveData);
      saveDataDirty = false;
    }
    RefreshManButtons(saveData, levelTable);
  }
  clickedButton = nullptr;
}

// Prices every button again after money was spent. Item rows at price 0 stay advertisement offers,
// while a man's button may change kind: if the money drops from 700 to 300, a man at 500 turns
// into an advertisement offer when the rewarded value reaches 500, and otherwise shows a price
// that cannot be paid.
void SettingsScene18::RefreshManButtons(SaveData& saveData, const LevelTable& levelTable) {
  double money = saveData.Money();
  // The item rows' money prices too: one the money left no longer covers must not stay pressable.
  for (auto& row : buyableItems) {
    double price = row->Button().Price();
    if (row->shown && price > 0) row->Button().Reset(price, price <= money);
  }
  double rewarded = levelTable.CalcRewardedValue(saveData.LevelIndex());
  for (Item& item : items) {
    if (!item.button) continue;
    double next = saveData.IsUnlockedMan(item.manName) ? levelTable.GetColoringPrice(item.manName)
                                                       : levelTable.GetManPrice(item.manName);
    if (next <= money)
      item.button->Reset(next, true);
    else if (next <= rewarded)
      item.button->Reset(0, false);
    else
      item.button->Reset(next, false);
  }
}

void SettingsScene18::ManualFixedUpdate(float deltaTime) {
  if (coloringIndex >= 0 && colorPicker) colorPicker->ManualFixedUpdate(deltaTime);
  Vector3 origin = GetNode()->Position();
  for (int j = 0; j < (int)items.size(); ++j)
    if (Man* man = items[j].man)
      ScreenMen::FixedUpdate(*man, deltaTime, origin + Vector3(firstManX + manInterval * (float)j, 0, 0), fixPid);
}

SettingsScene18::Item* SettingsScene18::FindItem(const Man* man) {
  for (Item& item : items)
    if (item.man == man) return &item;
  return nullptr;
}

void SettingsScene18::CreateColoringButton(int index) {
  Item& item = items[index];
  // A second call for the same man changes nothing, so a button already attached to the module is
  // not replaced.
  if (item.coloringButton) return;
  item.coloringButton = std::make_unique<ColoringButton>();
  item.coloringButton->id = index;
  if (module) item.coloringButton->AttachTo(*module);
}

// Needs a colouring in progress, as it indexes with `coloringIndex`. It changes the save data in
// memory only; the dirty flag tells the driver that something is left to write.
void SettingsScene18::StoreColoring(SaveData& saveData) {
  if (!colorPicker) return;
  Color c = colorPicker->GetColor();
  saveData.SetManColor(items[coloringIndex].manName, Vector3(c.r, c.g, c.b));
  saveDataDirty = true;
}

// The first press opens the sphere on this man, with his saved colour or yellow, and a second
// press on the same button keeps the colour. A press on another man's button only cancels the
// current colouring.
void SettingsScene18::OnClickColoring(int index, SaveData& saveData) {
  if (coloringIndex < 0) {
    if (!colorPicker) return;
    coloringIndex = index;
    std::optional<Vector3> saved = saveData.GetManColor(items[index].manName);
    PlacePicker(items[index].man);
    colorPicker->SetColor(saved ? Color(saved->x, saved->y, saved->z, 1) : Color(1, 1, 0, 1));
  } else if (coloringIndex != index) {
    CancelColoring(saveData);
  } else {
    StoreColoring(saveData);
    coloringIndex = -1;
    PlacePicker(nullptr);
  }
}

void SettingsScene18::CancelColoring(SaveData& saveData) {
  Item& item = items[coloringIndex];
  if (item.man) item.man->ResetColor();
  // The stored colour is removed as well, so cancelling returns him to his uncoloured look and not
  // to a colour saved earlier.
  saveData.ResetManColor(item.manName);
  saveDataDirty = true;
  coloringIndex = -1;
  PlacePicker(nullptr);
}

void SettingsScene18::UpdateColoring(float deltaTime, PointerState& pointerState, Camera& camera) {
  Item& item = items[coloringIndex];
  if (!colorPicker) return;
  colorPicker->ManualUpdate(deltaTime, pointerState.NormalizedPointerDeltaSum(), pointerState.AnyDown(), *camera.GetNode());
  if (!item.man) return;
  Node* cam = camera.GetNode();
  Vector3 p = cam->Position();
  float goal = item.man->GetNode()->Position().x;
  // Covers a share of the remaining distance each frame: at speed 5 and a step of 0.02 it is a
  // tenth. The clamp to 1 keeps a long frame from overshooting the man.
  p.x += (goal - p.x) * std::clamp(cameraSpeedToColoring * deltaTime, 0.0f, 1.0f);
  cam->SetPosition(p);
  // Drops the speed left from dragging, so the row does not glide on when colouring ends.
  cameraVelocityX = 0;
  Color c = colorPicker->GetColor();
  // Only the man on show changes here; the colour reaches the save data through StoreColoring.
  item.man->SetColor(Vector3(c.r, c.g, c.b));
  // The point of the sphere that gives the colour: the one nearest the camera.
  Vector3 center = colorPicker->GetNode()->Position();
  float radius = 0.5f * colorPicker->GetNode()->LossyScale().x;
  Vector3 front = camera.WorldToScreenPoint(center + Vector3(0, 0, -radius));
  // Lies at the same depth as the front point, one radius to the side, so their distance on the
  // screen gives the sphere's size there. A distance of 50 pixels makes a mark of radius 8.
  Vector3 rim = camera.WorldToScreenPoint(center + Vector3(radius, 0, -radius));
  pickerMark = Vector2(front.x, (float)Screen::Height() - front.y);
  pickerMarkRadius = std::abs(rim.x - front.x) * 0.16f;
}

void SettingsScene18::TrySelectMan(ManPart& part, Man& man, SaveData& saveData, SystemService& systemService,
                                   Vector3 hitPoint) {
  Item* item = FindItem(&man);
  if (!item) return;
  if (saveData.IsUnlockedMan(item->manName)) {
    // Choosing the man being coloured keeps the colour he wears now; choosing another man leaves
    // the unfinished colour unsaved.
    if (coloringIndex >= 0 && &items[coloringIndex] == item) StoreColoring(saveData);
    selectedManName = item->manName;
    end = true;
    PlaySe(systemService, "決定ボタンを押す19", kSeVolume);
  } else {
    PlaySe(systemService, "ビープ音2", kSeVolume);
    // A locked man cannot be chosen; he is pushed at the touched part, if the settings version
    // allows it.
    if (tapForceEnabled) ScreenMen::Push(part, tapForce, hitPoint, random);
  }
}

// Compares what lay under a pointer at its press with what lies under it at its release, and acts
// on the release only.
void SettingsScene18::HandlePointers(PointerState& pointerState, SystemService& systemService, SaveData& saveData,
                                     Camera& camera, OverlayScene& scene) {
  TakeHeldPointers(pointerState);
  for (auto& pointer : pointerState.GetPointers()) {
    if (FromBefore(pointer)) continue;
    auto recorded = raycasts.find(pointer.Id());
    if (pointer.Down()) {
      // Recorded on the first frame down only, so dragging does not change it. Empty space is
      // stored as null, which differs from having no record.
      if (recorded == raycasts.end()) {
        Collider* hit = scene.Raycast<Collider>(pointer.ScreenPosition(), camera, PhysicsScene::kInfinity,
                                                PhysicsScene::kDefaultRaycastLayers);
        raycasts[pointer.Id()] = hit ? hit->GetNode() : nullptr;
      }
      continue;
    }
    if (recorded == raycasts.end()) continue;
    Node* pressed = recorded->second;
    // Erased before acting, since ids can come back and a new press must record its own target.
    raycasts.erase(recorded);
    Vector3 hitPoint;
    Collider* hit = scene.Raycast<Collider>(hitPoint, pointer.ScreenPosition(), camera, PhysicsScene::kInfinity,
                                            PhysicsScene::kDefaultRaycastLayers);
    Node* releasedNode = hit ? hit->GetNode() : nullptr;
    ManPart* part = GetOwner<ManPart>(releasedNode);
    Man* released = part ? part->Owner() : nullptr;
    SphereColorPicker* releasedPicker = GetOwner<SphereColorPicker>(releasedNode);
    ManPart* pressedPart = GetOwner<ManPart>(pressed);
    Man* pressedMan = pressedPart ? pressedPart->Owner() : nullptr;
    SphereColorPicker* pressedPicker = GetOwner<SphereColorPicker>(pressed);
    bool tap = pointer.DownNormalizedScreenPositionDelta().Magnitude() <= kTapSlop;
    if (released) {
      // The press and the release may touch different parts of the same man, and the pointer may
      // have moved. The part under the release is the one pushed.
      if (released == pressedMan) TrySelectMan(*part, *released, saveData, systemService, hitPoint);
    } else if (releasedPicker) {
      // Only a tap turns the sphere to the touched point; drags already turn it through its own
      // update.
      if (pressedPicker == releasedPicker && tap) releasedPicker->RotateTo(hitPoint);
    } else if (!pressedMan && !pressedPicker && tap && !end) {
      PlaySe(systemService, "決定ボタンを押す7", kSeVolume);
      // A tap on empty space first leaves colouring, and only with no colouring in progress does
      // it close the screen. The check for `end` above keeps a second finger from sounding the
      // close again.
      if (coloringIndex >= 0)
        CancelColoring(saveData);
      else
        end = true;
    }
  }
}

float SettingsScene18::HighestOnScreen(const Node& node, const Camera& camera) {
  float top = -std::numeric_limits<float>::infinity();
  for (auto* renderer : node.GetComponentsInChildren<MeshRenderer>(false)) {
    Mesh* mesh = renderer->GetMesh();
    if (!mesh) continue;
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of `corner` choose the sides of the bounding box: 5, binary 101, gives +x,
      // -y, +z. The box encloses the mesh, so the result may lie a little above the visible top.
      // With no mesh it stays minus infinity, and PlacePicker then lifts nothing.
      Vector3 c((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
      Vector3 p = renderer->GetNode()->TransformPoint(mesh->BoundsCenter() + Vector3::Scale(c, mesh->BoundsSize()));
      top = std::max(top, camera.WorldToScreenPoint(p).y);
    }
  }
  return top;
}

float SettingsScene18::LowestOnScreen(Vector3 center, float radius, const Camera& camera) {
  float bottom = std::numeric_limits<float>::infinity();
  // Samples the half circle from the side facing -z through the bottom to the back, 37 points in
  // all. In perspective the lowest visible point need not be the sphere's bottom, as it depends on
  // the camera's height.
  for (int degrees = 0; degrees <= 180; degrees += 5) {
    float a = (float)degrees * Mathf::Deg2Rad;
    Vector3 p = center + Vector3(0, -std::sin(a), -std::cos(a)) * radius;
    bottom = std::min(bottom, camera.WorldToScreenPoint(p).y);
  }
  return bottom;
}

float SettingsScene18::EdgeAlpha(const Velbo::UiLayout::Rect& rect, float width) {
  // The distance to the nearer side edge, negative once the button is cut. The fade spans a tenth
  // of the button's width: at width 150 it is 15, so 6 inside gives 0.4, and touching the edge
  // gives 0.
  float inside = std::min(rect.min.x, width - rect.max.x);
  float fade = rect.Size().x * 0.1f;
  return fade > 0 ? std::clamp(inside / fade, 0.0f, 1.0f) : 1.0f;
}

float SettingsScene18::MinCameraX() const {
  return GetNode()->Position().x + firstManX + cameraEdgeOffset * manInterval;
}

float SettingsScene18::MaxCameraX() const {
  // Mirrors MinCameraX at the other end. With four men 2 apart and firstManX 0, an edge offset of
  // -0.5 allows -1 to 7, and 0 allows 0 to 6.
  return GetNode()->Position().x + firstManX + manInterval * ((float)items.size() - 1 - cameraEdgeOffset);
}

// While a pointer is down the drag accelerates the camera against the damping for held pointers;
// after the release the speed fades by the other damping alone, so the row glides on.
void SettingsScene18::UpdateRowDrag(float deltaTime, bool pointerDown, float pointerDeltaX, Camera& camera) {
  if (pointerDown)
    cameraVelocityX += (dragAccel * pointerDeltaX - cameraVelocityX * dragDumpDown) * deltaTime;
  else
    cameraVelocityX += -cameraVelocityX * dragDumpUp * deltaTime;
  Node* cam = camera.GetNode();
  Vector3 p = cam->Position();
  p.x += cameraVelocityX * deltaTime;
  // In an empty row the upper limit can fall below the lower one, so it is raised to keep the
  // clamp's bounds in order.
  float lo = MinCameraX(), hi = std::max(lo, MaxCameraX());
  if (p.x < lo || p.x > hi) {
    p.x = std::clamp(p.x, lo, hi);
    // Turns the speed back from the edge and scales it: -2 with a bounciness of 0.5 becomes 1.
    cameraVelocityX *= -dragBounciness;
  }
  cam->SetPosition(p);
}

void SettingsScene18::ManualUpdate(float deltaTime, bool rewardedReady, PointerState& pointerState,
                                   SystemService& systemService, SaveData& saveData, const LevelTable&,
                                   Camera& camera, OverlayScene& scene) {
  moneyView.ManualUpdate(deltaTime);
  levelSelection.ManualUpdate(deltaTime);
  // The level selection's arrows click like the screen's other buttons.
  if (levelSelection.LevelIndex() != heardLevelIndex) {
    heardLevelIndex = levelSelection.LevelIndex();
    PlaySe(systemService, "決定ボタンを押す7", kSeVolume);
  }
  for (Item& item : items)
    if (item.man) item.man->ManualUpdate(deltaTime);
  UpdateWidgets(deltaTime, rewardedReady, camera);
  for (int j = 0; j < (int)items.size(); ++j) {
    ColoringButton* button = items[j].coloringButton.get();
    if (!button || !button->Clicked()) continue;
    button->ResetClicked();
    PlaySe(systemService, "決定ボタンを押す7", kSeVolume);
    OnClickColoring(j, saveData);
  }
  HandlePointers(pointerState, systemService, saveData, camera, scene);
  // Tested after the buttons and pointers, either of which may have started or ended a colouring
  // in this frame; UpdateColoring needs a valid index.
  if (coloringIndex >= 0)
    UpdateColoring(deltaTime, pointerState, camera);
  else
    UpdateRowDrag(deltaTime, pointerState.AnyDown(), pointerState.NormalizedPointerDeltaSum().x, camera);
}

void SettingsScene18::UpdateWidgets(float deltaTime, bool rewardedReady, Camera& camera) {
  for (auto& row : buyableItems) row->ManualUpdate(deltaTime, rewardedReady);
  Velbo::UiLayout layout = Velbo::UiLayout::FromScreen();
  Vector2 origin = layout.Place({0, 0}, {0, 0});
  for (Item& item : items) {
    if (!item.man) continue;
    if (item.button) item.button->ManualUpdate(deltaTime, rewardedReady);
    // The screen point is bottom-up; the widgets' reference units run down from the top-left.
    Vector3 s = camera.WorldToScreenPoint(item.man->GetNode()->Position() + buttonOffset);
    // Turns pixels into reference units. On a screen 1600 high, a point at 400 from the bottom is
    // 1200 from the top; with the origin at 0 and a scale of 2 it becomes 600.
    Vector2 place = (Vector2(s.x, (float)Screen::Height() - s.y) - origin) / layout.Scale();
    // A button cut by the screen's edge fades out, and one that is gone takes no press.
    if (item.button) {
      item.button->SetLocalPosition(place);
      item.buttonAlpha = EdgeAlpha(layout.PlaceRect(item.button->anchor, place, item.button->size), layout.Width());
      item.button->SetShown(item.buttonAlpha > 0);
    }
    if (item.coloringButton) {
      ColoringButton& b = *item.coloringButton;
      b.offset = place;
      item.coloringButtonAlpha = EdgeAlpha(layout.PlaceRect({0, 0}, place, {b.diameter, b.diameter}), layout.Width());
      b.SetShown(item.coloringButtonAlpha > 0);
    }
  }
}

void SettingsScene18::Draw(Velbo::UiPainter& painter) {
  auto drawFaded = [&](float alpha, auto draw) {
    if (alpha <= 0) return;
    int mark = painter.Mark();
    draw();
    // Applies the alpha to everything drawn since the mark, so a button's parts fade together
    // without knowing about it.
    painter.FadeSince(mark, alpha);
  };
  for (int j = 0; j < (int)items.size(); ++j) {
    Item& item = items[j];
    if (item.button) drawFaded(item.buttonAlpha, [&] { item.button->Draw(painter); });
    if (item.coloringButton)
      drawFaded(item.coloringButtonAlpha, [&] { item.coloringButton->Draw(painter, j == coloringIndex); });
  }
  // The picker stands where the item rows are read; they come back when colouring ends.
  if (coloringIndex < 0)
    for (auto& row : buyableItems) row->Draw(painter);
  else if (pickerMarkRadius > 0)
    painter.Ring(pickerMark, pickerMarkRadius);
  // Matches PlacePicker, which has detached the level selection from the pointers while the sphere
  // stands in its place.
  if (!levelWidgetsAway) {
    levelSelection.Draw(painter);
    levelIndexView.Draw(painter);
  }
  vibrationToggleButton.Draw(painter);
  moneyView.Draw(painter);
}
