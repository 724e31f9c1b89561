#pragma once
// The settings screen's level chooser: the level number between a previous and a next button,
// and a button that jumps to the newest level reached. It never passes the saved frontier.
#include <memory>

#include "engine/Node.h"
#include "engine/Vector2.h"
#include "framework/ui/UiButton.h"
#include "framework/ui/UiPainter.h"
#include "game/ui/LevelIndexView.h"

class LevelSelection : private Velbo::UiButton::IListener {
 public:
  // Centre of the level number, in reference units from the anchor point.
  Vector2 anchor{0.5f, 0.5f};
  Vector2 offset;
  LevelIndexView levelIndexView;

  LevelSelection();

  void ManualStart();
  void Show(int currentIndex, int newestIndex);
  void Hide();
  void ManualUpdate(float deltaTime);
  // The chosen level, zero-based.
  int LevelIndex() const { return levelIndex; }
  void Previous();
  void Next();
  void Newest();

  void Layout(const Velbo::UiLayout& layout);
  void Draw(Velbo::UiPainter& painter);
  void AttachTo(Velbo::HyperCasual::MultiPointerInputModule& module);
  void DetachFrom(Velbo::HyperCasual::MultiPointerInputModule& module);
  const Velbo::UiButton& PrevButton() const { return *prevButton; }
  const Velbo::UiButton& NextButton() const { return *nextButton; }
  const Velbo::UiButton& NewestButton() const { return *newestButton; }

 private:
  void Select(int index);
  void OnButtonClick(Velbo::UiButton& button) override;

  // Set while the nodes are made, so declared before them.
  Velbo::UiButton* prevButton = nullptr;
  Velbo::UiButton* nextButton = nullptr;
  Velbo::UiButton* newestButton = nullptr;
  std::unique_ptr<Node> prevNode, nextNode, newestNode;
  int levelIndex = 0;
  int newestIndex = 0;
};
