#include "AllocationCount.h"

#include <LinearMath/btAlignedAllocator.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace {
std::atomic<long long> newCount{0};
std::atomic<long long> bulletCount{0};

// Stacks kept while tracing: kMaxTraces of kDepth frames, filled in order; past the end none are
// kept.
constexpr int kDepth = 24;
constexpr long kMaxTraces = 1 << 16;
struct Stack {
  void* frames[kDepth];
  int depth;
  bool bullet;
};
Stack traces[kMaxTraces];
std::atomic<long> traceCount{0};
std::atomic<bool> tracing{false};
// A stack being taken allocates nothing, but an allocation inside backtrace() would recurse.
thread_local bool inTrace = false;

inline __attribute__((always_inline)) void Keep(bool bullet) {
  if (!tracing.load(std::memory_order_relaxed) || inTrace) return;
  inTrace = true;
  long i = traceCount.fetch_add(1);
  if (i < kMaxTraces) {
    traces[i].depth = backtrace(traces[i].frames, kDepth);
    traces[i].bullet = bullet;
  }
  inTrace = false;
}

void* CountedMalloc(size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* BulletAlloc(size_t size) {
  bulletCount.fetch_add(1, std::memory_order_relaxed);
  Keep(true);
  return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }
// Bullet's default allocator is malloc as well, so blocks taken before the hook free alike.
const bool bulletHooked = (btAlignedAllocSetCustom(BulletAlloc, BulletFree), true);

inline __attribute__((always_inline)) void CountNew() {
  newCount.fetch_add(1, std::memory_order_relaxed);
  Keep(false);
}
}  // namespace

long long AllocationCount::News() { return newCount.load(std::memory_order_relaxed); }
long long AllocationCount::Bullets() { return bulletCount.load(std::memory_order_relaxed); }

void AllocationCount::Trace(bool on) {
  if (on) {
    // backtrace() loads its unwinder on first use, which allocates: do it before counting.
    void* warm[2];
    inTrace = true;
    backtrace(warm, 2);
    inTrace = false;
  }
  tracing.store(on);
}
long AllocationCount::TraceMark() { return std::min(traceCount.load(), kMaxTraces); }
void AllocationCount::Rewind(long mark) { traceCount.store(mark); }

void AllocationCount::PrintTraces(std::FILE* out) {
  bool was = tracing.exchange(false);
  long n = TraceMark();
  // Frame 0 is the hook itself (the allocator, the count and Keep inlined into it).
  constexpr int kSkip = 1;
  std::map<std::vector<void*>, std::pair<long, bool>> groups;
  for (long i = 0; i < n; ++i) {
    std::vector<void*> key(traces[i].frames + std::min(kSkip, traces[i].depth), traces[i].frames + traces[i].depth);
    auto& g = groups[key];
    ++g.first;
    g.second = traces[i].bullet;
  }
  std::vector<std::pair<long, const std::vector<void*>*>> order;
  for (auto& [key, g] : groups) order.push_back({g.first, &key});
  std::sort(order.begin(), order.end(), [](auto& x, auto& y) { return x.first > y.first; });
  std::fprintf(out, "%ld allocation stacks kept%s, %zu distinct\n", n, n == kMaxTraces ? " (buffer full)" : "",
               order.size());
  for (auto& [count, key] : order) {
    std::fprintf(out, "== %ld x %s\n", count, groups[*key].second ? "Bullet" : "new");
    for (void* f : *key) {
      Dl_info info{};
      const char* module = "?";
      const char* name = "?";
      char* demangled = nullptr;
      uintptr_t offset = 0;
      if (dladdr(f, &info)) {
        module = info.dli_fname ? std::strrchr(info.dli_fname, '/') ? std::strrchr(info.dli_fname, '/') + 1 : info.dli_fname : "?";
        offset = (uintptr_t)f - (uintptr_t)info.dli_fbase;
        if (info.dli_sname) {
          int status = 0;
          demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
          name = demangled ? demangled : info.dli_sname;
        }
      }
      std::fprintf(out, "   %s+0x%lx %.160s\n", module, (unsigned long)offset, name);
      std::free(demangled);
    }
  }
  tracing.store(was);
}

void* operator new(size_t size) {
  CountNew();
  return CountedMalloc(size);
}
void* operator new[](size_t size) {
  CountNew();
  return CountedMalloc(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  CountNew();
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  CountNew();
  return std::malloc(size ? size : 1);
}
// g++ sees free() given what operator new returned once both are inlined here; this pair is the
// replacement of both, on malloc, so they match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
