/*
 * Holds one module handle in an atomic so that any thread can read it; only the first non-null
 * handle recorded is kept.
 */
#include "vst/ModuleHandle.h"

#include <atomic>

namespace
{
std::atomic<void*> g_moduleHandle{nullptr};
}

void* orvoModuleHandle()
{
    return g_moduleHandle.load();
}

void recordOrvoModuleHandle(void* handle)
{
    void* none = nullptr;
    if (handle)
        g_moduleHandle.compare_exchange_strong(none, handle);
}
