/*
 * Holds a chosen level index and lets three buttons move it. A click arrives in OnButtonClick,
 * goes on to Previous, Next or Newest, and ends in Select, which stores the index and hands it to
 * the number view. ManualStart has to run first, because it registers this object as the buttons'
 * listener. ManualUpdate derives from the index which buttons can be used, and Draw lays the
 * buttons out before painting them.
 */
#include "game/ui/LevelSelection.h"

#include <algorithm>

using Velbo::UiButton;
using Velbo::UiLayout;
using Velbo::UiPainter;

LevelSelection::LevelSelection()
    : prevNode(UiButton::Create("PrevButton", prevButton)),
      nextNode(UiButton::Create("NextButton", nextButton)),
      newestNode(UiButton::Create("NewestButton", newestButton)) {
  levelIndexView.anchor = {0.5f, 0.5f};
  levelIndexView.offset = {0, 10};
  levelIndexView.digitSize = 50;
}

void LevelSelection::ManualStart() {
  for (UiButton* b : {prevButton, nextButton, newestButton}) b->listener = this;
}

void LevelSelection::OnButtonClick(UiButton& b) {
  if (&b == prevButton) Previous();
  if (&b == nextButton) Next();
  if (&b == newestButton) Newest();
}

// Neither index is checked here, so the caller passes 0 <= currentIndex <= newestIndex.
void LevelSelection::Show(int currentIndex, int newestIndex_) {
  newestIndex = newestIndex_;
  Select(currentIndex);
  for (UiButton* b : {prevButton, nextButton, newestButton}) b->shown = true;
}

void LevelSelection::Hide() {
  levelIndexView.Hide();
  for (UiButton* b : {prevButton, nextButton, newestButton}) b->shown = false;
}

void LevelSelection::Select(int index) {
  levelIndex = index;
  levelIndexView.Show(levelIndex);
}

void LevelSelection::Previous() { Select(std::max(levelIndex - 1, 0)); }
// Clamping here as well as disabling the button keeps direct calls in range: with newestIndex 7, a
// call at level 7 gives min(8, 7) = 7.
void LevelSelection::Next() { Select(std::min(levelIndex + 1, newestIndex)); }
void LevelSelection::Newest() { Select(newestIndex); }

void LevelSelection::ManualUpdate(float) {
  // Recomputed on each update, not in Select, so a new index reaches the button states with the
  // next ManualUpdate. With both indices 0, all three buttons are disabled.
  prevButton->interactable = levelIndex != 0;
  nextButton->interactable = newestButton->interactable = levelIndex != newestIndex;
}

void LevelSelection::Layout(const UiLayout& layout) {
  levelIndexView.anchor = anchor;
  levelIndexView.offset = offset + Vector2(0, 10);
  Vector2 size(76, 76);
  prevButton->rect = layout.PlaceRect(anchor, offset + Vector2(-130, 0), size);
  nextButton->rect = layout.PlaceRect(anchor, offset + Vector2(130, 0), size);
  // The centres of the next and newest buttons are 216 - 130 = 86 units apart; their half widths,
  // 38 and 36.1, leave a gap of about 12.
  newestButton->rect = layout.PlaceRect(anchor, offset + Vector2(216, 0), size * 0.95f);
}

void LevelSelection::Draw(UiPainter& p) {
  Layout(p.Layout());
  // One button's flag stands for all three, since Show and Hide set them together.
  if (!prevButton->shown) return;
  auto arrow = [&p](const UiButton& b, int direction, bool bar) {
    Vector2 icon = p.RoundButton(b, b.interactable ? UiPainter::kBlue : UiPainter::kGrey);
    p.Chevron(icon, b.rect.Size().x * 0.25f, direction, UiPainter::kWhite, bar);
  };
  arrow(*prevButton, -1, false);
  arrow(*nextButton, 1, false);
  arrow(*newestButton, 1, true);
  levelIndexView.Draw(p);
}

void LevelSelection::AttachTo(Velbo::HyperCasual::MultiPointerInputModule& module) {
  for (UiButton* b : {prevButton, nextButton, newestButton}) b->AttachTo(module);
}

void LevelSelection::DetachFrom(Velbo::HyperCasual::MultiPointerInputModule& module) {
  for (UiButton* b : {prevButton, nextButton, newestButton}) b->DetachFrom(module);
}
