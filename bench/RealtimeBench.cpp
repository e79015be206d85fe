// How long the audio thread's blocks take while the host's other threads work on the instrument. An
// audio thread renders 64-frame blocks at 44.1 kHz, paced in real time (1.45 ms a block) and
// playing a chord that starts again every 32 blocks; first alone, then while another thread
// restores and saves the bank chunk, switches programs and reads every program name, round after
// round (with a pause of 0.1 ms between rounds). Prints the median, the 99.9th percentile and the
// worst block time of each run, and the longest the audio thread waited for the engine lock. Where
// the system allows, the audio thread runs at real-time priority 80 and the traffic at 10, as hosts
// arrange theirs. The targets: under that traffic the 99.9th percentile stays within 1.5 times the
// figure without it, and no wait reaches 50 microseconds.
//
// With --causes a third run beside the same traffic watches the engine lock and prints, for the
// longest waits, what held the lock and what the holder went through meanwhile (thread CPU time,
// page faults, context switches, heap calls), the spread of each operation's holds, the
// scheduling each thread was granted and the time the machine's virtual CPUs lost to others.
//
// With --normal-traffic the traffic runs with normal scheduling, as a host's user-interface thread
// does, so that other programs on the machine may take its processor while it holds the lock.
//
// orvo-realtime-bench [blocks per run, default 6000] [--causes] [--normal-traffic]

#include "LockProbe.h"
#include "MachineStalls.h"
#include "QuietHost.h"
#include "base/log.h"
#include "zulib/engine/Engine.h"
#include "zulib/plugin/Plugin.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 64;
constexpr double kRate = 44100.0;
constexpr uint8_t kChord[] = {48, 55, 60, 64};

void discardLine(void*, std::string_view) {}

// Hosts run their audio thread at a real-time priority and their other threads below it; so does
// the benchmark where the system lets it, so that other programs on the machine do not decide the
// figures. False where it may not.
bool setRealtimePriority(int priority)
{
    sched_param parameters{};
    parameters.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
}

// Back to the normal scheduling a thread inherited real-time priority instead of.
void setNormalScheduling()
{
    sched_param parameters{};
    parameters.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &parameters);
}

bool g_realtime = false;
// The traffic's real-time priority; 0 runs it with normal scheduling, as a host's user-interface
// thread runs.
int g_trafficPriority = 10;
// A pause after every round of traffic: the system stops real-time threads that run without
// pause (for the last 0.05 s of every second), which would stop the traffic while it holds the
// lock, for 50 ms; no host thread runs like that.
constexpr std::chrono::microseconds kTrafficPause{100};

// The scheduling the calling thread runs with, as the system granted it.
std::string schedulingNow()
{
    int policy = 0;
    sched_param parameters{};
    pthread_getschedparam(pthread_self(), &policy, &parameters);
    const char* name = policy == SCHED_FIFO ? "SCHED_FIFO" : policy == SCHED_RR ? "SCHED_RR" : "SCHED_OTHER";
    return std::string(name) + " " + std::to_string(parameters.sched_priority);
}

// Time each virtual CPU lost to the machine's other guests (the steal column of /proc/stat), in
// clock ticks, summed over the CPUs.
long stolenTicks()
{
    std::ifstream stat("/proc/stat");
    std::string line;
    std::getline(stat, line); // "cpu  user nice system idle iowait irq softirq steal ..."
    std::istringstream fields(line);
    std::string label;
    long value[8] = {};
    fields >> label;
    for (long& field : value)
        fields >> field;
    return value[7];
}

std::string g_trafficScheduling;

struct Figures
{
    double median = 0;
    double percentile999 = 0;
    double worst = 0;
    double longestWait = 0;
    double longestHold = 0;
    long trafficRounds = 0;
};

double microseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

Figures run(zulib::Plugin& plugin, int blocks, bool traffic)
{
    std::atomic<bool> stop{false};
    std::atomic<long> rounds{0};
    std::thread other;
    if (traffic)
    {
        other = std::thread(
            [&]
            {
                if (g_realtime && g_trafficPriority > 0)
                    setRealtimePriority(g_trafficPriority);
                else
                    setNormalScheduling();
                g_trafficScheduling = schedulingNow();
                std::vector<uint8_t> bank;
                plugin.getState(bank, false);
                uint32_t program = 0;
                while (!stop.load(std::memory_order_relaxed))
                {
                    bench::LockProbe::setOperation("restore chunk");
                    plugin.setState(bank, false);
                    std::vector<uint8_t> saved;
                    bench::LockProbe::setOperation("save chunk");
                    plugin.getState(saved, false);
                    program = (program + 37) % 768;
                    bench::LockProbe::setOperation("switch program");
                    plugin.setSingle(program);
                    bench::LockProbe::setOperation("read names");
                    zulib::Single single;
                    for (uint32_t index = 0; index < plugin.getSingleCount(); ++index)
                    {
                        plugin.getSingle(single, index);
                        const std::string name =
                            zulib::Engine::storageLocationName(index) + " " + single.name;
                        (void)name;
                    }
                    rounds.fetch_add(1, std::memory_order_relaxed);
                    std::this_thread::sleep_for(kTrafficPause);
                }
            });
    }

    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<double> times;
    times.reserve(static_cast<size_t>(blocks));
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrames / kRate));
    plugin.takeLongestRenderWait();
    plugin.takeLongestHold();
    auto next = Clock::now();
    for (int block = 0; block < blocks; ++block)
    {
        if (block % 32 == 0)
        {
            for (uint8_t note : kChord)
                plugin.addMidiEvent({0x90, note, 100, {}, 0});
        }
        if (block % 32 == 24)
        {
            for (uint8_t note : kChord)
                plugin.addMidiEvent({0x80, note, 0, {}, 0});
        }
        const auto start = Clock::now();
        plugin.process(outputs, kFrames);
        times.push_back(microseconds(Clock::now() - start));
        next += period;
        std::this_thread::sleep_until(next);
    }
    Figures figures;
    figures.longestWait = static_cast<double>(plugin.takeLongestRenderWait()) / 1000.0;
    figures.longestHold = static_cast<double>(plugin.takeLongestHold()) / 1000.0;
    stop = true;
    if (other.joinable())
        other.join();
    figures.trafficRounds = rounds.load();

    std::sort(times.begin(), times.end());
    figures.median = times[times.size() / 2];
    figures.percentile999 = times[std::min(times.size() - 1, times.size() * 999 / 1000)];
    figures.worst = times.back();
    return figures;
}

// How long each host operation holds the engine lock, alone on the machine's time (median and
// longest of its repetitions), beside the whole operation's time.
template <typename Operation> void measureHold(zulib::Plugin& plugin, const char* what, Operation operation)
{
    constexpr int kRepetitions = 200;
    std::vector<double> holds;
    std::vector<double> totals;
    bench::LockProbe::setOperation(what);
    for (int i = 0; i < kRepetitions; ++i)
    {
        plugin.takeLongestHold();
        const auto start = Clock::now();
        operation(i);
        totals.push_back(microseconds(Clock::now() - start));
        holds.push_back(static_cast<double>(plugin.takeLongestHold()) / 1000.0);
    }
    std::sort(holds.begin(), holds.end());
    std::sort(totals.begin(), totals.end());
    std::printf("  %-28s lock held: median %7.1f us, longest %7.1f us   whole call: median %8.1f us\n", what,
                holds[holds.size() / 2], holds.back(), totals[totals.size() / 2]);
}

void print(const char* what, const Figures& figures)
{
    std::printf("%-16s median %8.1f us   99.9%% %8.1f us   worst %8.1f us   longest lock wait %8.1f us", what,
                figures.median, figures.percentile999, figures.worst, figures.longestWait);
    std::printf("   longest hold %8.1f us", figures.longestHold);
    if (figures.trafficRounds > 0)
        std::printf("   (%ld traffic rounds)", figures.trafficRounds);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    int blocks = 6000;
    bool causes = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--causes") == 0)
            causes = true;
        else if (std::strcmp(argv[i], "--normal-traffic") == 0)
            g_trafficPriority = 0;
        else
            blocks = std::max(1000, std::atoi(argv[i]));
    }
    base::setLogSink(&discardLine, nullptr);
    // The instance is built before the audio thread takes its priority, as a host builds it on
    // its main thread: threads the instance starts do not inherit the audio thread's priority.
    bench::QuietHost host;
    zulib::Plugin plugin(host);
    g_realtime = setRealtimePriority(80);
    plugin.setSampleRate(static_cast<float>(kRate));
    plugin.resume();

    std::printf("Blocks of %d frames at %.0f Hz (%.2f ms each), %d per run; %s\n", kFrames, kRate,
                1000.0 * kFrames / kRate, blocks,
                !g_realtime ? "no real-time priority allowed: other programs' load shows in the figures"
                : g_trafficPriority > 0
                    ? "audio thread at real-time priority 80, traffic at 10"
                    : "audio thread at real-time priority 80, traffic at normal priority");
    const Figures quiet = run(plugin, blocks, false);
    print("without traffic", quiet);
    const Figures busy = run(plugin, blocks, true);
    print("with traffic", busy);

    bench::LockProbe probe;
    if (causes)
    {
        std::printf("Scheduling granted: audio thread %s, traffic %s\n", schedulingNow().c_str(),
                    g_trafficScheduling.c_str());
        plugin.setLockProbe(&probe);
        const long stolenBefore = stolenTicks();
        const auto start = Clock::now();
        const Figures watched = run(plugin, blocks, true);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long stolen = stolenTicks() - stolenBefore;
        plugin.setLockProbe(nullptr);
        print("watched traffic", watched);
        std::printf("  time stolen from the virtual CPUs meanwhile: %ld ticks of 1/%ld s in %.1f s\n", stolen,
                    sysconf(_SC_CLK_TCK), seconds);
        bench::printLockReport(probe, 12);
        const bench::StallFigures stalls = bench::measureStalls(2.0);
        std::printf(
            "The machine's stalls of a thread that spins on the clock (%s) for %.1f s: gaps of 10 us or "
            "more %ld, of 50 us %ld (%ld of them without a context switch), of 200 us %ld; longest "
            "%.1f us, longest without a context switch %.1f us\n",
            schedulingNow().c_str(), stalls.seconds, stalls.gapsOver10us, stalls.gapsOver50us,
            stalls.gapsOver50usWithoutSwitch, stalls.gapsOver200us, stalls.longestUs,
            stalls.longestWithoutSwitchUs);
    }

    std::vector<uint8_t> bank;
    plugin.getState(bank, false);
    auto measureHolds = [&]
    {
        measureHold(plugin, "restore the bank chunk", [&](int) { plugin.setState(bank, false); });
        measureHold(plugin, "save the bank chunk",
                    [&](int)
                    {
                        std::vector<uint8_t> saved;
                        plugin.getState(saved, false);
                    });
        measureHold(plugin, "switch program",
                    [&](int i) { plugin.setSingle(static_cast<uint32_t>(i * 37 % 768)); });
        measureHold(plugin, "read a program's single",
                    [&](int i)
                    {
                        zulib::Single single;
                        plugin.getSingle(single, static_cast<uint32_t>(i));
                    });
        measureHold(plugin, "search the names",
                    [&](int)
                    {
                        std::vector<uint32_t> found;
                        plugin.findSingles(found, "pad", 768);
                    });
    };
    std::printf("Engine lock held by each host operation, %s:\n", "200 calls each");
    measureHolds();
    if (causes)
    {
        std::printf("The same operations again, as the probe sees them (its calls make each hold about a "
                    "microsecond longer):\n");
        probe.clear();
        plugin.setLockProbe(&probe);
        measureHolds();
        plugin.setLockProbe(nullptr);
        bench::printLockReport(probe, 0);
    }

    const double ratio = busy.percentile999 / quiet.percentile999;
    const bool percentileMet = ratio <= 1.5;
    const bool waitMet = busy.longestWait < 50.0;
    std::printf("99.9th percentile with / without traffic: %.2f (target at most 1.5): %s\n", ratio,
                percentileMet ? "met" : "missed");
    std::printf("longest engine-lock wait %.1f us (target under 50 us): %s\n", busy.longestWait,
                waitMet ? "met" : "missed");
    return 0;
}
