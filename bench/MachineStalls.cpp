/*
 * Measures stalls by spinning on the clock in 400 ms runs, each after a 50 ms sleep, and treats
 * any gap of 10 us or more between two readings as a stall. Every such gap is counted by size, and
 * it is also checked against the thread's context-switch count, the sum of voluntary and
 * involuntary switches that getrusage reports. The figures accumulate over all runs.
 */
#include "MachineStalls.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace bench
{
namespace
{
using Clock = std::chrono::steady_clock;

long contextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}
} // namespace

StallFigures measureStalls(double seconds)
{
    StallFigures figures;
    const auto run = std::chrono::milliseconds(400);
    // Rounded to the nearest number of runs, at least one: 1.0 s gives 2.5 + 0.5, so 3 runs; 0.1 s
    // gives 0, raised to 1.
    const int runs = std::max(1, static_cast<int>(seconds / 0.4 + 0.5));
    for (int r = 0; r < runs; ++r)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        long switches = contextSwitches();
        const auto start = Clock::now();
        auto last = start;
        while (last - start < run)
        {
            const auto now = Clock::now();
            const double gap = std::chrono::duration<double, std::micro>(now - last).count();
            last = now;
            // Shorter gaps are taken as the loop's own cost, not a stall.
            if (gap < 10.0)
                continue;
            const long switchesNow = contextSwitches();
            // switches holds the count at the previous counted gap or the run's start, so a change
            // means another thread ran at some point since then.
            const bool switched = switchesNow != switches;
            switches = switchesNow;
            ++figures.gapsOver10us;
            figures.gapsOver50us += gap >= 50.0 ? 1 : 0;
            figures.gapsOver200us += gap >= 200.0 ? 1 : 0;
            figures.longestUs = std::max(figures.longestUs, gap);
            if (!switched)
            {
                figures.gapsOver50usWithoutSwitch += gap >= 50.0 ? 1 : 0;
                figures.longestWithoutSwitchUs = std::max(figures.longestWithoutSwitchUs, gap);
            }
            last = Clock::now(); // the switch count's own time is no gap
        }
        // Only spinning time is summed; the sleeps between runs are left out.
        figures.seconds += std::chrono::duration<double>(last - start).count();
    }
    return figures;
}

} // namespace bench
