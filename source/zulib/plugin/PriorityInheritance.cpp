#include "zulib/plugin/PriorityInheritance.h"

#include "base/log.h"

#if defined(__linux__)
#include <pthread.h>
#endif

namespace zulib
{

bool inheritPriority(std::recursive_mutex& lock)
{
#if defined(__linux__)
    // The standard lock is a recursive system lock; it is set up again, with the same kind and
    // priority inheritance, before any thread uses it.
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    bool done = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT) == 0;
    if (done)
    {
        pthread_mutex_t* handle = lock.native_handle();
        pthread_mutex_t candidate;
        // Tried on a lock of its own first, so that a refusal leaves the engine lock untouched.
        done = pthread_mutex_init(&candidate, &attributes) == 0;
        if (done)
        {
            pthread_mutex_destroy(&candidate);
            pthread_mutex_destroy(handle);
            done = pthread_mutex_init(handle, &attributes) == 0;
            if (!done && pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE) == 0)
                pthread_mutex_init(handle, &attributes); // a plain recursive lock, as before
        }
    }
    pthread_mutexattr_destroy(&attributes);
    if (!done)
        LOG_LINE("The system refuses priority inheritance for the engine lock");
    return done;
#else
    (void)lock;
    return false;
#endif
}

} // namespace zulib
