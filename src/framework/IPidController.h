#pragma once
// What every PID controller offers besides its update: reading, saving and restoring its memory,
// forgetting it, and swapping its gains.
#include "framework/PidSettings.h"
#include "framework/PidState.h"

namespace Velbo {

template <class T>
class IPidController {
 public:
  virtual ~IPidController() = default;
  virtual PidState<T> State() const = 0;
  virtual T ErrorSum() const = 0;
  virtual T PrevError() const = 0;
  // Overwrites the memory; whether the next update has a derivative term stays as it was.
  virtual void Restore(PidState<T> state) = 0;
  virtual void Reset() = 0;
  // The controller keeps a pointer to `settings`, which must outlive it.
  virtual void SetSettings(const PidSettings& settings) = 0;
};

}  // namespace Velbo
