#pragma once
// Counts the heap calls each thread makes, for the benchmark that looks at what runs while the
// engine lock is held. Linking HeapCount.cpp into a program replaces the C allocator's entry
// points (operator new reaches them too) with ones that count on the calling thread.

namespace heapcount
{
// Allocations (malloc, calloc, realloc, aligned forms) the calling thread has made so far.
long allocations();
// Frees of non-null blocks the calling thread has made so far.
long frees();
} // namespace heapcount
