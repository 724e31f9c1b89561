#pragma once
// Counts the process's heap allocations, so that a benchmark can hold a stretch of play to none:
// operator new (replaced in every benchmark binary) and Bullet's own allocator (hooked with
// btAlignedAllocSetCustom), each as a running total.
//
// While tracing is on, each counted allocation also keeps its call stack (in a fixed buffer, so
// that tracing allocates nothing itself); a bench rewinds to a mark to drop the stacks of a stretch
// it does not look into, and prints the rest grouped by stack, most frequent first.
#include <cstdio>

namespace AllocationCount {
long long News();
long long Bullets();

void Trace(bool on);
// Where the next stack goes; Rewind(mark) drops the stacks kept since.
long TraceMark();
void Rewind(long mark);
// The stacks kept, one group per distinct stack (the same source of allocations), with its count,
// whether they were ours or Bullet's, and the frames as module+offset and symbol.
void PrintTraces(std::FILE* out);
}  // namespace AllocationCount
