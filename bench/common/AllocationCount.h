#pragma once
// Counts the process's heap allocations, so that a benchmark can hold a stretch of play to none:
// operator new (replaced in every benchmark binary) and Bullet's own allocator (hooked with
// btAlignedAllocSetCustom), each as a running total.
namespace AllocationCount {
long long News();
long long Bullets();
}  // namespace AllocationCount
