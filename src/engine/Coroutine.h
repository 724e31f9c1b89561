#pragma once
// The C++20 coroutine names in std, whichever header the standard library has them in: older
// libc++ (the browser build's) ships them only as <experimental/coroutine>, which the compiler
// accepts for C++20 coroutines too.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
