#pragma once
// Watches the core's engine lock, for measurement (the real-time benchmark): told on the thread
// concerned when that thread's outermost hold begins, after any wait, and just before it ends,
// and on the rendering thread just before it starts to wait for a lock another thread holds.
// No instance has one unless a measuring program sets it.

#include <cstdint>

namespace zulib
{

class IEngineLockProbe
{
public:
    // The rendering thread found the lock taken and is about to wait for it.
    virtual void onLockWait() = 0;
    // The calling thread holds the lock now; waitedNanoseconds is how long the rendering thread
    // waited (0 when it found the lock free, and always 0 on other threads).
    virtual void onLockTaken(bool rendering, int64_t waitedNanoseconds) = 0;
    // The calling thread is about to release the lock.
    virtual void onLockReleasing(bool rendering) = 0;

protected:
    ~IEngineLockProbe() = default; // never deleted through this interface
};

} // namespace zulib
