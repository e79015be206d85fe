/*
 * Turns the engine lock's callbacks into records. A thread that does not render snapshots its
 * usage once it holds the lock and, at release, turns the difference into a HoldRecord that
 * becomes m_lastHold and is folded into its operation's row of the table. The rendering thread
 * snapshots when it starts waiting and, once it holds the lock, builds a WaitRecord that copies
 * m_lastHold as what it waited for. Snapshots and the current operation name are thread_local, so
 * each thread measures only itself. The table and the waits are read only after the threads
 * finish, and printLockReport sorts and prints them.
 */
#include "LockProbe.h"

#include "HeapCount.h"

#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bench
{
namespace
{

// What the calling thread had used when its hold or wait began.
struct Usage
{
    Clock::time_point wall;
    int64_t cpuNs = 0;
    rusage resources{};
    long allocations = 0;
    long frees = 0;
    int cpu = -1;
};

// Holds of a thread that never calls setOperation are filed under this name; only the pointer is
// stored, so names must outlive the report.
thread_local const char* t_operation = "other";
thread_local Usage t_start;

int64_t threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // One count of nanoseconds, e.g. 2 s and 500 ns give 2000000500.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// At a beginning the clocks are read last and at an end first, so that the probe's own calls
// count as little as they can.
Usage usageAtBeginning()
{
    Usage usage;
    usage.cpu = sched_getcpu();
    usage.allocations = heapcount::allocations();
    usage.frees = heapcount::frees();
    getrusage(RUSAGE_THREAD, &usage.resources);
    usage.cpuNs = threadCpuNs();
    usage.wall = Clock::now();
    return usage;
}

Usage usageAtEnd()
{
    Usage usage;
    usage.wall = Clock::now();
    usage.cpuNs = threadCpuNs();
    getrusage(RUSAGE_THREAD, &usage.resources);
    usage.allocations = heapcount::allocations();
    usage.frees = heapcount::frees();
    usage.cpu = sched_getcpu();
    return usage;
}

double microseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

} // namespace

double OperationHolds::percentileUs(double fraction) const
{
    // Returns the upper edge of the first bucket where the running total passes the wanted rank,
    // e.g. count 1000 and fraction 0.5 give rank 500; if bucket 3 is where the total first exceeds
    // 500, the result is 4 / 4 = 1.0 us, so values round up to a quarter microsecond.
    const long wanted = static_cast<long>(static_cast<double>(count) * fraction);
    long seen = 0;
    for (int bucket = 0; bucket < kBuckets; ++bucket)
    {
        seen += buckets[static_cast<size_t>(bucket)];
        if (seen > wanted)
            return static_cast<double>(bucket + 1) / kBucketsPerUs;
    }
    // Reached only when no bucket passes the rank, as with a count of zero, giving 4001 / 4 =
    // 1000.25 us.
    return static_cast<double>(kBuckets) / kBucketsPerUs;
}

LockProbe::LockProbe()
{
    // Reserved up front so that push_back in onLockTaken never reallocates while the rendering
    // thread holds the lock; once full, further waits are dropped.
    m_waits.reserve(kWaitRoom);
}

void LockProbe::setOperation(const char* operation)
{
    t_operation = operation;
}

void LockProbe::onLockWait()
{
    t_start = usageAtBeginning();
}

void LockProbe::onLockTaken(bool rendering, int64_t waitedNanoseconds)
{
    if (!rendering)
    {
        // The snapshot starts after the lock is taken, so a hold's figures leave out the holder's
        // own wait.
        t_start = usageAtBeginning();
        return;
    }
    // A take without waiting has no blocker to blame and is not recorded.
    if (waitedNanoseconds == 0 || m_waits.size() == m_waits.capacity())
        return;
    const Usage now = usageAtEnd();
    WaitRecord wait;
    wait.waitedUs = static_cast<double>(waitedNanoseconds) / 1000.0;
    // The hold most recently released by a thread that does not render, written under the lock
    // before its release.
    wait.blocker = m_lastHold;
    wait.handoverUs = microseconds(now.wall - m_lastHold.released);
    wait.cpuUs = static_cast<double>(now.cpuNs - t_start.cpuNs) / 1000.0;
    wait.voluntarySwitches = now.resources.ru_nvcsw - t_start.resources.ru_nvcsw;
    wait.involuntarySwitches = now.resources.ru_nivcsw - t_start.resources.ru_nivcsw;
    wait.cpu = now.cpu;
    m_waits.push_back(wait);
}

void LockProbe::onLockReleasing(bool rendering)
{
    // The rendering thread's own holds are neither recorded nor filed as a blocker.
    if (rendering)
        return;
    const Usage now = usageAtEnd();
    HoldRecord hold;
    hold.operation = t_operation;
    hold.wallUs = microseconds(now.wall - t_start.wall);
    hold.cpuUs = static_cast<double>(now.cpuNs - t_start.cpuNs) / 1000.0;
    hold.minorFaults = now.resources.ru_minflt - t_start.resources.ru_minflt;
    hold.majorFaults = now.resources.ru_majflt - t_start.resources.ru_majflt;
    hold.voluntarySwitches = now.resources.ru_nvcsw - t_start.resources.ru_nvcsw;
    hold.involuntarySwitches = now.resources.ru_nivcsw - t_start.resources.ru_nivcsw;
    hold.allocations = now.allocations - t_start.allocations;
    hold.frees = now.frees - t_start.frees;
    hold.cpuAtStart = t_start.cpu;
    hold.cpuAtEnd = now.cpu;
    hold.released = now.wall;
    m_lastHold = hold;

    OperationHolds* holds = nullptr;
    // Takes the first slot with the same name pointer or, failing that, the first empty one; names
    // are compared as pointers, not as text.
    for (OperationHolds& candidate : m_holds)
    {
        if (candidate.operation == hold.operation || candidate.operation == nullptr)
        {
            holds = &candidate;
            break;
        }
    }
    // All slots are taken by other operations: the hold still serves as the next blocker but stays
    // out of the table.
    if (holds == nullptr)
        return;
    holds->operation = hold.operation;
    ++holds->count;
    // Quarter-microsecond buckets, e.g. 2.6 us gives 10.4, so bucket 10; 1500 us gives 6000,
    // clamped to the last bucket, 4000.
    const int bucket =
        std::min(OperationHolds::kBuckets - 1, static_cast<int>(hold.wallUs * OperationHolds::kBucketsPerUs));
    ++holds->buckets[static_cast<size_t>(bucket)];
    if (hold.wallUs > holds->longest.wallUs)
        holds->longest = hold;
    holds->longestCpuUs = std::max(holds->longestCpuUs, hold.cpuUs);
    // e.g. 60 us of wall time against 45 us of CPU counts as descheduled; against 55 us it does
    // not.
    if (hold.wallUs > hold.cpuUs + 10.0)
        ++holds->descheduled;
    if (hold.minorFaults + hold.majorFaults > 0)
        ++holds->faulting;
    holds->minorFaults += hold.minorFaults;
    holds->involuntarySwitches += hold.involuntarySwitches;
    if (hold.allocations + hold.frees > 0)
        ++holds->allocating;
    holds->allocations += hold.allocations;
    holds->frees += hold.frees;
}

std::vector<OperationHolds> LockProbe::operations() const
{
    std::vector<OperationHolds> out;
    for (const OperationHolds& holds : m_holds)
    {
        if (holds.operation != nullptr)
            out.push_back(holds);
    }
    return out;
}

void LockProbe::clear()
{
    m_waits.clear();
    // Resets every slot, names included, so operations() is empty until new holds arrive.
    m_holds = {};
    m_lastHold = HoldRecord();
}

namespace
{
void printHold(const HoldRecord& hold)
{
    std::printf(
        "%-16s held %7.1f us wall, %7.1f us CPU; faults %ld+%ld, switches %ld vol %ld invol; heap %ld/%ld; "
        "CPU %d->%d",
        hold.operation, hold.wallUs, hold.cpuUs, hold.minorFaults, hold.majorFaults, hold.voluntarySwitches,
        hold.involuntarySwitches, hold.allocations, hold.frees, hold.cpuAtStart, hold.cpuAtEnd);
}
} // namespace

void printLockReport(const LockProbe& probe, size_t longestWaits)
{
    std::vector<WaitRecord> waits = probe.waits();
    // Longest waits first, so the first longestWaits entries are the ones printed.
    std::sort(waits.begin(), waits.end(),
              [](const WaitRecord& a, const WaitRecord& b) { return a.waitedUs > b.waitedUs; });
    long over50 = 0;
    for (const WaitRecord& wait : waits)
        over50 += wait.waitedUs >= 50.0 ? 1 : 0;
    std::printf("  %zu waits, %ld of 50 us or more; the longest:\n", waits.size(), over50);
    for (size_t i = 0; i < std::min(longestWaits, waits.size()); ++i)
    {
        const WaitRecord& wait = waits[i];
        std::printf("    waited %7.1f us (hand-over %6.1f us, own CPU %6.1f us, switches %ld vol %ld invol, "
                    "CPU %d) for: ",
                    wait.waitedUs, wait.handoverUs, wait.cpuUs, wait.voluntarySwitches,
                    wait.involuntarySwitches, wait.cpu);
        printHold(wait.blocker);
        std::printf("\n");
    }
    std::printf("  holds per operation (wall times; 'desched.' = wall exceeds CPU by >10 us):\n");
    std::printf("    %-24s %8s %8s %8s %8s %8s %9s %8s %8s %8s %9s\n", "operation", "holds", "median",
                "99.9%", "longest", "its CPU", "desched.", "faulting", "faults", "invol.", "heap-use");
    for (const OperationHolds& holds : probe.operations())
    {
        std::printf("    %-24s %8ld %8.2f %8.2f %8.1f %8.1f %9ld %8ld %8ld %8ld %9ld\n", holds.operation,
                    holds.count, holds.percentileUs(0.5), holds.percentileUs(0.999), holds.longest.wallUs,
                    holds.longest.cpuUs, holds.descheduled, holds.faulting, holds.minorFaults,
                    holds.involuntarySwitches, holds.allocating);
    }
}

} // namespace bench
