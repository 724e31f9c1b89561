#pragma once
// Resumable routines on C++20 coroutines. A function returning Co may co_await:
//   NextFrame{}, WaitForSeconds{s} (game time), WaitForSecondsRealtime{s}, WaitUntil{pred},
//   WaitWhile{pred}, another Co (which runs at once and resumes the caller when it has ended),
//   and any object with IsDone() (by reference or shared_ptr), polled once per frame.
// A CoRunner starts routines and resumes them once per frame; a wait begun in one frame is
// looked at from the next frame on. A routine that throws is logged as an exception and ends;
// a routine awaiting it resumes as if it had finished normally, and every other one goes on.
// A lambda's captures live in the lambda object, not in the routine: a lambda routine must
// outlive the routine, or take what it needs as parameters (which the routine's frame copies).
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/Coroutine.h"
#include "engine/Time.h"

class Co {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // Where a started routine's chain of nested routines is suspended now.
  struct Chain {
    Handle leaf;
    bool done = false;
  };

  struct promise_type {
    Handle continuation;
    Chain* chain = nullptr;
    // The wait this routine is suspended at: resumable once a later frame than waitFrame has
    // begun and the condition, if any, holds.
    long waitFrame = 0;
    std::function<bool()> condition;
    // An error raised by the condition, rethrown inside the routine at its co_await.
    std::exception_ptr injected;
    bool started = false;
    bool failed = false;

    struct FinalAwaiter {
      bool await_ready() const noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept {
        auto& p = h.promise();
        if (p.continuation) {
          p.continuation.promise().chain = p.chain;
          if (p.chain) p.chain->leaf = p.continuation;
          return p.continuation;
        }
        if (p.chain) p.chain->done = true;
        return std::noop_coroutine();
      }
      void await_resume() const noexcept {}
    };

    Co get_return_object() noexcept { return Co(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept;

    // Objects with IsDone() become waits; every other awaitable passes through unchanged.
    template <class A>
    decltype(auto) await_transform(A&& a);
  };

  Co() = default;
  Co(Co&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Co& operator=(Co&& o) noexcept {
    if (this != &o) {
      Reset();
      handle = std::exchange(o.handle, {});
    }
    return *this;
  }
  ~Co() { Reset(); }

  bool Valid() const { return (bool)handle; }
  // True once the routine has run to its end (normally or by an error).
  bool IsDone() const { return handle && handle.done(); }
  // True when the routine ended by an error (already logged).
  bool Failed() const { return handle && handle.promise().failed; }

  // Awaiting a routine runs it at once, nested; the caller resumes when it has ended.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;
  ChildAwaiter operator co_await() &;

  // Used by the wait types: suspend `h` until a later frame and `condition`, and take the
  // condition's error, if any, when it resumes.
  static void BeginWait(Handle h, std::function<bool()> condition);
  static void EndWait(Handle h);

 private:
  friend class CoRunner;
  explicit Co(Handle h) : handle(h) {}
  void Reset() {
    if (handle) handle.destroy();
    handle = {};
  }
  Handle handle;
};

struct Co::ChildAwaiter {
  Co owned;  // empty when awaiting a routine held by the caller
  Handle child;
  bool await_ready() const noexcept { return !child || child.done(); }
  Handle await_suspend(Handle parent);
  void await_resume() const noexcept {}
};
inline Co::ChildAwaiter Co::operator co_await() && {
  Handle h = handle;
  return ChildAwaiter{std::move(*this), h};
}
inline Co::ChildAwaiter Co::operator co_await() & { return ChildAwaiter{Co(), handle}; }

// Base of the wait types: remembers the routine so that it can hand over a condition's error.
class CoWait {
 public:
  bool await_ready() const noexcept { return false; }
  void await_resume() const { Co::EndWait(handle); }

 protected:
  void Begin(Co::Handle h, std::function<bool()> condition) {
    handle = h;
    Co::BeginWait(h, std::move(condition));
  }
  Co::Handle handle;
};

// Resumes at the next frame.
struct NextFrame : CoWait {
  void await_suspend(Co::Handle h) { Begin(h, nullptr); }
};

// Times are sums of frame deltas; this much rounding must not cost a whole extra frame.
inline constexpr double kCoTimeTolerance = 1e-6;

// Resumes at the first frame at which `seconds` of game time (scaled) have passed.
struct WaitForSeconds : CoWait {
  explicit WaitForSeconds(double s) : seconds(s) {}
  void await_suspend(Co::Handle h) {
    double until = Time::GameTime() + seconds;
    Begin(h, [until] { return Time::GameTime() >= until - kCoTimeTolerance; });
  }
  double seconds;
};

// As WaitForSeconds, on unscaled time.
struct WaitForSecondsRealtime : CoWait {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  void await_suspend(Co::Handle h) {
    double until = Time::UnscaledTime() + seconds;
    Begin(h, [until] { return Time::UnscaledTime() >= until - kCoTimeTolerance; });
  }
  double seconds;
};

// Resumes at the first frame at which the predicate holds.
struct WaitUntil : CoWait {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  void await_suspend(Co::Handle h) { Begin(h, predicate); }
  std::function<bool()> predicate;
};

// Resumes at the first frame at which the predicate no longer holds.
struct WaitWhile : CoWait {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  void await_suspend(Co::Handle h) {
    Begin(h, [p = predicate] { return !p(); });
  }
  std::function<bool()> predicate;
};

template <class T>
concept CoAsyncOperation = requires(const T& t) {
  { t.IsDone() } -> std::convertible_to<bool>;
} && !std::is_same_v<std::remove_cvref_t<T>, Co>;

namespace co_detail {
template <class T>
struct IsSharedOperation : std::false_type {};
template <CoAsyncOperation T>
struct IsSharedOperation<std::shared_ptr<T>> : std::true_type {};

// Waits until IsDone(); a ready operation still costs no frame.
template <class Ref>
struct OperationWait : CoWait {
  explicit OperationWait(Ref r) : op(std::move(r)) {}
  bool await_ready() const { return Done(); }
  void await_suspend(Co::Handle h) {
    Begin(h, [this] { return Done(); });
  }
  bool Done() const {
    if constexpr (requires { op->IsDone(); }) {
      return !op || op->IsDone();
    } else {
      return op.get().IsDone();
    }
  }
  Ref op;
};
}  // namespace co_detail

template <class A>
decltype(auto) Co::promise_type::await_transform(A&& a) {
  using D = std::remove_cvref_t<A>;
  if constexpr (co_detail::IsSharedOperation<D>::value) {
    return co_detail::OperationWait<D>(a);
  } else if constexpr (CoAsyncOperation<D> && !std::is_base_of_v<CoWait, D>) {
    return co_detail::OperationWait<std::reference_wrapper<const D>>(std::cref(a));
  } else {
    return std::forward<A>(a);
  }
}
