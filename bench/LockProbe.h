#pragma once
// Watches the engine lock of one instance for the real-time benchmark and tells where the
// audio thread's waits come from: for every wait, the hold it waited for (which operation, its
// wall and thread CPU time, the page faults, context switches and heap calls of the holder while
// it held the lock, the CPUs it ran on) and how long the hand-over took from the holder's release
// to the audio thread holding the lock; and per operation, the spread of its holds. Its own
// system calls run inside the holds it watches, which makes each one about a microsecond longer.

#include "zulib/plugin/IEngineLockProbe.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace bench
{

using Clock = std::chrono::steady_clock;

// One hold of the engine lock by a thread that does not render, as its holder saw it.
struct HoldRecord
{
    const char* operation = "";
    double wallUs = 0;
    double cpuUs = 0; // the holder's thread CPU time during the hold
    long minorFaults = 0;
    long majorFaults = 0;
    long voluntarySwitches = 0;
    long involuntarySwitches = 0; // preempted while holding
    long allocations = 0;
    long frees = 0;
    int cpuAtStart = -1;
    int cpuAtEnd = -1;
    Clock::time_point released;
};

// One wait of the rendering thread for the lock.
struct WaitRecord
{
    double waitedUs = 0;
    double handoverUs = 0; // from the holder's release to the rendering thread holding the lock
    double cpuUs = 0;      // the rendering thread's CPU time while it waited
    long voluntarySwitches = 0;
    long involuntarySwitches = 0;
    int cpu = -1; // where the rendering thread runs once it holds the lock
    HoldRecord blocker;
};

// The holds of one operation.
struct OperationHolds
{
    static constexpr int kBucketsPerUs = 4;
    static constexpr int kBuckets = 1000 * kBucketsPerUs + 1; // up to 1 ms, the rest in the last

    const char* operation = nullptr;
    long count = 0;
    std::array<long, kBuckets> buckets{};
    HoldRecord longest;
    double longestCpuUs = 0;
    long descheduled = 0; // holds whose wall time exceeds their CPU time by more than 10 us
    long faulting = 0;    // holds with a page fault
    long minorFaults = 0;
    long involuntarySwitches = 0;
    long allocating = 0; // holds that called the heap
    long allocations = 0;
    long frees = 0;

    double percentileUs(double fraction) const;
};

class LockProbe : public zulib::IEngineLockProbe
{
public:
    LockProbe();

    // Names what the calling thread does from now on; holds are filed under it.
    static void setOperation(const char* operation);

    void onLockWait() override;
    void onLockTaken(bool rendering, int64_t waitedNanoseconds) override;
    void onLockReleasing(bool rendering) override;

    // Read once the threads are done.
    const std::vector<WaitRecord>& waits() const { return m_waits; }
    std::vector<OperationHolds> operations() const;
    void clear();

private:
    static constexpr size_t kOperations = 8;
    static constexpr size_t kWaitRoom = 100000;

    HoldRecord m_lastHold;                           // written before a release, read after a take
    std::vector<WaitRecord> m_waits;                 // the rendering thread's
    std::array<OperationHolds, kOperations> m_holds; // the other threads', under the lock
};

// Prints the waits (the longest first, with what they waited for) and the hold table.
void printLockReport(const LockProbe& probe, size_t longestWaits);

} // namespace bench
