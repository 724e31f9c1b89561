#pragma once
// Runs routines: Start runs one at once up to its first wait, Tick (once per frame, after the
// frame update) resumes every routine whose wait is over, in the order they were started.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Co.h"

class CoRunner {
 public:
  using Id = std::uint64_t;

  CoRunner() = default;
  ~CoRunner();
  CoRunner(const CoRunner&) = delete;
  CoRunner& operator=(const CoRunner&) = delete;

  // Takes the routine and runs it up to its first wait; `owner` tags it for StopOwnedBy.
  // Returns 0 for an empty or already started routine (logged).
  Id Start(Co routine, const void* owner = nullptr);
  // Ends a routine (and the routines it awaits) by destroying it at its current wait; a routine
  // that stops itself ends at its next wait.
  void Stop(Id id);
  void StopOwnedBy(const void* owner);
  void StopAll();
  bool IsRunning(Id id) const;
  int Count() const;

  void Tick();

 private:
  struct Routine {
    Id id = 0;
    Co co;
    Co::Chain chain;
    const void* owner = nullptr;
    bool stopRequested = false;
    bool finished = false;
  };
  void Resume(Routine& r);
  void Finish(Routine& r);
  bool IsResuming(const Routine& r) const;
  void Compact();

  std::vector<std::unique_ptr<Routine>> routines;
  std::vector<Routine*> resuming;
  Id nextId = 1;
  int tickDepth = 0;
};
