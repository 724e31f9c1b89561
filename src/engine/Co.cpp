/*
 * Keeps a chain's leaf on the innermost nested routine, logs errors that end a routine and hands a
 * wait condition's error back to the routine that waited.
 */
#include "engine/Co.h"

#include <stdexcept>

#include "engine/Log.h"

void Co::promise_type::unhandled_exception() noexcept {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Exception("a routine ended by an exception of unknown type");
  }
}

Co::Handle Co::ChildAwaiter::await_suspend(Handle parent) {
  auto& p = child.promise();
  if (p.started) throw std::logic_error("a routine that is already running cannot be awaited");
  p.started = true;
  p.continuation = parent;
  p.chain = parent.promise().chain;
  // CoRunner resumes only the leaf, so the child has to take that place before it runs.
  if (p.chain) p.chain->leaf = child;
  return child;
}

void Co::BeginWait(Handle h, std::function<bool()> condition) {
  auto& p = h.promise();
  p.waitFrame = Time::FrameCount();
  p.condition = std::move(condition);
  p.injected = nullptr;
  if (p.chain) p.chain->leaf = h;
}

void Co::EndWait(Handle h) {
  // Null when the awaited operation was already done, since Begin never ran.
  if (!h) return;
  auto& p = h.promise();
  p.condition = nullptr;
  if (p.injected) std::rethrow_exception(std::exchange(p.injected, nullptr));
}
