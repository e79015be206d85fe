#include "base/ThreadId.h"

#ifdef _WIN32
extern "C" __declspec(dllimport) unsigned long __stdcall GetCurrentThreadId();
#else
#include <pthread.h>
#endif

namespace base
{

uintptr_t currentThreadId()
{
#ifdef _WIN32
    // Windows numbers threads from 4 on; 0 is no thread.
    return static_cast<uintptr_t>(GetCurrentThreadId());
#else
    // The address of the thread's control block, never 0 while the thread lives.
    return static_cast<uintptr_t>(pthread_self());
#endif
}

} // namespace base
