/*
 * Drives each routine by resuming the leaf of its chain, first inside Start and then from Tick
 * once its wait is over. A running routine may itself call Start or Stop, so one found on the
 * resuming stack is only marked, and Resume ends it afterwards. Finished entries stay in the list
 * until no Tick or Resume is active, which keeps Tick's indexes and the references in use valid.
 */
#include "engine/CoRunner.h"

#include <algorithm>

#include "engine/Log.h"

CoRunner::~CoRunner() {
  for (auto& r : routines) r->co = Co();
}

CoRunner::Id CoRunner::Start(Co routine, const void* owner) {
  if (!routine.Valid() || routine.handle.promise().started || routine.IsDone()) {
    Log::Error("CoRunner::Start: the routine is empty or already started");
    return 0;
  }
  auto r = std::make_unique<Routine>();
  r->id = nextId++;
  r->owner = owner;
  r->co = std::move(routine);
  auto& p = r->co.handle.promise();
  p.started = true;
  // The promise keeps this address; it survives growth of the list because each Routine has its
  // own heap allocation.
  p.chain = &r->chain;
  r->chain.leaf = r->co.handle;
  // Copied now, because Compact may free a routine that ends during its first run.
  Id id = r->id;
  Routine& ref = *r;
  routines.push_back(std::move(r));
  Resume(ref);
  if (tickDepth == 0 && resuming.empty()) Compact();
  return id;
}

void CoRunner::Resume(Routine& r) {
  resuming.push_back(&r);
  r.chain.leaf.resume();
  resuming.pop_back();
  if (r.chain.done || r.stopRequested) Finish(r);
}

void CoRunner::Finish(Routine& r) {
  if (r.finished) return;
  r.finished = true;
  // Destroying the outermost frame destroys the nested routines it owns.
  r.co = Co();
}

bool CoRunner::IsResuming(const Routine& r) const {
  return std::find(resuming.begin(), resuming.end(), &r) != resuming.end();
}

void CoRunner::Stop(Id id) {
  for (auto& r : routines) {
    if (r->id != id || r->finished) continue;
    r->stopRequested = true;
    // Destroying a coroutine that is not suspended is undefined behaviour, so one being resumed
    // keeps its frame for now.
    if (!IsResuming(*r)) Finish(*r);
  }
  if (tickDepth == 0 && resuming.empty()) Compact();
}

void CoRunner::StopOwnedBy(const void* owner) {
  // Stop compacts the list, so the ids are gathered first.
  std::vector<Id> ids;
  for (auto& r : routines)
    if (r->owner == owner && !r->finished) ids.push_back(r->id);
  for (Id id : ids) Stop(id);
}

void CoRunner::StopAll() {
  std::vector<Id> ids;
  for (auto& r : routines)
    if (!r->finished) ids.push_back(r->id);
  for (Id id : ids) Stop(id);
}

bool CoRunner::IsRunning(Id id) const {
  for (auto& r : routines)
    if (r->id == id) return !r->finished && !r->stopRequested;
  return false;
}

int CoRunner::Count() const {
  int n = 0;
  for (auto& r : routines)
    if (!r->finished && !r->stopRequested) ++n;
  return n;
}

void CoRunner::Tick() {
  ++tickDepth;
  // Routines started during this tick have already run to their first wait.
  size_t n = routines.size();
  for (size_t i = 0; i < n; ++i) {
    Routine& r = *routines[i];
    if (r.finished || r.stopRequested) continue;
    // The leaf's callers are suspended awaiting it, so only the leaf's wait counts.
    auto& p = r.chain.leaf.promise();
    if (Time::FrameCount() <= p.waitFrame) continue;
    // Stays true if the condition throws, so the routine resumes and EndWait can rethrow the
    // error.
    bool ready = true;
    if (p.condition) {
      try {
        ready = p.condition();
      } catch (...) {
        // The error surfaces inside the routine, at the co_await that waited on it.
        p.injected = std::current_exception();
      }
    }
    if (ready) Resume(r);
  }
  --tickDepth;
  if (tickDepth == 0 && resuming.empty()) Compact();
}

void CoRunner::Compact() {
  routines.erase(std::remove_if(routines.begin(), routines.end(), [](auto& r) { return r->finished; }),
                 routines.end());
}
