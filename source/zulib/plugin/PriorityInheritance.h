#pragma once
// Lets a thread that holds the engine lock run at the priority of the threads waiting for it.
// While the audio thread (real-time priority, in a host) waits for the lock, the thread holding
// it runs at the audio thread's priority, so that no other thread of the system takes its
// processor before it lets go. Where the system has no such locks (Windows), nothing changes.

#include <mutex>

namespace zulib
{

// Turns a lock that no thread holds or waits for into one with priority inheritance, keeping its
// recursion. False where the system has no such locks, or refuses this one (one log line); the lock
// then works as before.
bool inheritPriority(std::recursive_mutex& lock);

} // namespace zulib
