#pragma once
// Turns the frame's touches (or, without touches, the mouse) into pointer events: hit-tests every
// pointer through the registered hit testers and delivers press, release, click, drag and scroll to
// the receivers on the front-most hit, so a widget in front claims a press before the full-screen
// receiver behind it.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Time.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class Node;

namespace Velbo::HyperCasual {

class MultiPointerInputModule : public Component {
 public:
  enum class Button { Left, Right, Middle };
  class IHitTester;

  // One hit of a hit tester: the node it names and how it sorts against other hits.
  struct RaycastResult {
    Node* node = nullptr;
    IHitTester* hitTester = nullptr;
    float distance = 0;
    int index = 0;  // position in the result list when it was added
    float depth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    int displayIndex = 0;
  };

  // The module's record of one pointer (a touch, or one mouse button), kept across frames and
  // passed to hit testers and receivers. Positions are Input's pixels (origin bottom-left).
  struct PointerEvent {
    int pointerId = 0;  // touch finger id, or kMouseLeftId and the two below for mouse buttons
    Button button = Button::Left;
    Vector2 position;
    Vector2 delta;  // movement since the previous frame; zero in the frame of a press
    Vector2 pressPosition;
    Vector2 scrollDelta;
    bool eligibleForClick = false;  // from a press until it can no longer become a click
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;  // unscaled time of the latest press
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Node* pointerPress = nullptr;     // node whose receiver took the press
    Node* lastPress = nullptr;        // the previous pointerPress, for the click count
    Node* rawPointerPress = nullptr;  // node under the pointer at the press
    Node* pointerDrag = nullptr;      // node whose receiver gets this press's drag events

    void SetPointerPress(Node* node);
    bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
  };

  // Implemented by components that take pointer events; the module looks for them on the hit node
  // and then its ancestors, and sends only to active and enabled ones.
  class IPointerReceiver {
   public:
    virtual ~IPointerReceiver() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnInitializePotentialDrag(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual void OnDrop(const PointerEvent&) {}
    virtual void OnScroll(const PointerEvent&) {}
  };

  // Something the module asks, for every pointer every frame, what lies under it.
  class IHitTester {
   public:
    virtual ~IHitTester() = default;
    // Appends this tester's hits for the pointer (none when nothing of its own is there).
    virtual void Raycast(const PointerEvent& event, std::vector<RaycastResult>& results) = 0;
    // Hits of a tester with a higher priority lie in front of those of a lower one.
    virtual int SortOrderPriority() const { return 0; }
  };

  static constexpr int kMouseLeftId = -1;
  static constexpr int kMouseRightId = -2;
  static constexpr int kMouseMiddleId = -3;
  // Two presses of the same object closer than this (unscaled seconds) count as a double click.
  static constexpr double kClickInterval = 0.3;

  // Movement in pixels after a press before a drag begins.
  float dragThreshold = 10;
  // Desktop systems process nothing without window focus; phones ignore focus.
  bool desktopPlatform = DefaultDesktopPlatform();

  // Hit testers are asked in the order added; the module does not own them.
  void AddHitTester(IHitTester* tester);
  void RemoveHitTester(IHitTester* tester);
  // Drops every reference the module keeps to `node`. Call it before destroying a node that a hit
  // tester reports or that carries a receiver (a widget's OnDestroy), since presses and drags
  // remember their nodes across frames.
  void ForgetNode(const Node* node);
  // The unscaled clock (seconds) for click counting; the engine's unscaled time by default.
  void SetClock(std::function<double()> unscaledTime) { clock = std::move(unscaledTime); }

  // The event system's step, once per frame after Input has the frame's events: updates the
  // module, activates it once it is supported, then processes.
  void Update();

  void UpdateModule();
  bool IsModuleSupported() const;
  void ActivateModule();
  void DeactivateModule() { active = false; }
  bool Active() const { return active; }
  // Whether the focus rule lets the module work now.
  bool ProcessingAllowed() const;
  void Process();

  Vector2 LastMousePosition() const { return lastMousePosition; }
  Vector2 MousePosition() const { return mousePosition; }
  // The node under the mouse at the last mouse pass.
  Node* FocusedNode() const { return focusedNode; }
  // The pointer event of the latest press or release, or nullptr.
  const PointerEvent* InputPointerEvent() const { return inputPointerEvent.get(); }
  // The module's record of a pointer, or nullptr (touch records are dropped at their release).
  const PointerEvent* GetPointerEvent(int pointerId) const;

  // Hits for `event` from every hit tester, front-most first.
  void RaycastAll(const PointerEvent& event, std::vector<RaycastResult>& results);

 private:
  static bool DefaultDesktopPlatform();
  std::shared_ptr<PointerEvent> GetPointerData(int id, bool& created);
  void HitTest(PointerEvent& e);
  bool ProcessTouches();
  void ProcessMouse();
  void ProcessPress(const std::shared_ptr<PointerEvent>& e, bool pressed, bool released);
  void ProcessRelease(PointerEvent& e);
  void ProcessDrag(PointerEvent& e);

  std::vector<IHitTester*> hitTesters;
  std::map<int, std::shared_ptr<PointerEvent>> pointerData;
  std::shared_ptr<PointerEvent> inputPointerEvent;
  std::vector<RaycastResult> raycastResults;
  std::function<double()> clock = [] { return Time::UnscaledTime(); };
  Vector2 lastMousePosition;
  Vector2 mousePosition;
  Node* focusedNode = nullptr;
  bool active = false;
};

}  // namespace Velbo::HyperCasual
