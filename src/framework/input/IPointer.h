#pragma once
// Read-only view of one pointer of the pointer state, in pixels and in normalised screen units
// (pixels divided by the screen's shorter side), with its press point and press time.
#include <chrono>

#include "engine/Vector2.h"

namespace Velbo::HyperCasual {

class IPointer {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  virtual ~IPointer() = default;
  virtual Vector2 ScreenPosition() const = 0;
  virtual Vector2 NormalizedScreenPosition() const = 0;
  virtual Vector2 PrevScreenPosition() const = 0;
  virtual Vector2 PrevNormalizedScreenPosition() const = 0;
  virtual Vector2 DownScreenPosition() const = 0;
  virtual Vector2 DownNormalizedScreenPosition() const = 0;
  // Movement in the latest frame.
  virtual Vector2 ScreenPositionDelta() const = 0;
  virtual Vector2 NormalizedScreenPositionDelta() const = 0;
  // Drag since the press (or since the latest reset of the press point).
  virtual Vector2 DownScreenPositionDelta() const = 0;
  virtual Vector2 DownNormalizedScreenPositionDelta() const = 0;
  virtual bool Down() const = 0;
  virtual int Id() const = 0;
  // Local clock time of the press.
  virtual TimePoint DownTime() const = 0;
  // Moves the press point to the current position, down or not.
  virtual void ResetDownPointer() = 0;
};

}  // namespace Velbo::HyperCasual
