/*
 * Wraps the C allocator's entry points so that each call bumps a counter of the calling thread
 * before forwarding to glibc's own implementation, and lets allocations() and frees() read those
 * counters. The counters are thread_local, so no synchronisation is needed and a thread never sees
 * another's calls; a caller takes the difference between two readings to count the heap calls of a
 * stretch of its own code.
 */
#include "HeapCount.h"

#include <cerrno>
#include <cstddef>

namespace
{
// Per-thread, so a reading before and after a section counts only that thread's calls, without
// atomics.
thread_local long t_allocations = 0;
thread_local long t_frees = 0;
} // namespace

namespace heapcount
{
long allocations()
{
    return t_allocations;
}

long frees()
{
    return t_frees;
}
} // namespace heapcount

// glibc's own allocator stays reachable under these names.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* memory, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
extern "C" void __libc_free(void* memory);

extern "C" void* malloc(size_t size)
{
    ++t_allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    ++t_allocations;
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* memory, size_t size)
{
    // Each realloc call counts as one allocation, whatever its arguments.
    ++t_allocations;
    return __libc_realloc(memory, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    ++t_allocations;
    return __libc_memalign(alignment, size);
}
extern "C" void* memalign(size_t alignment, size_t size)
{
    ++t_allocations;
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size)
{
    ++t_allocations;
    *out = __libc_memalign(alignment, size);
    // posix_memalign reports failure through its return value, so a null block from memalign
    // becomes ENOMEM here.
    return *out != nullptr ? 0 : ENOMEM;
}
extern "C" void free(void* memory)
{
    // Freeing null does nothing, so it is not counted, which keeps frees() to the blocks actually
    // released.
    if (memory != nullptr)
        ++t_frees;
    __libc_free(memory);
}
