// What a further instance costs once the module is loaded and one instance runs: the time to
// build the core (engine, working bank, voice storage), with its converter for 44.1 kHz as a host
// switching processing on builds it (argument 1) or without (0), and the heap it keeps. The
// converter's two high-quality libresample handles are copies of a filter designed once per
// process and rate, and each keeps its own tables. The wave ROM, the waveform table and the
// factory bank are built by the first instance of the process and shared by every later one. Counters:
// start_ms per instance and bytes_per_instance (heap in use, from the C library's statistics, mapped blocks
// included).

#include "LogCapture.h"
#include "QuietHost.h"
#include "zulib/plugin/Plugin.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

std::unique_ptr<zulib::Plugin> startInstance(bench::QuietHost& host, bool withConverter)
{
    auto plugin = std::make_unique<zulib::Plugin>(host);
    if (withConverter)
    {
        plugin->setSampleRate(44100.0f);
        plugin->resume();
    }
    return plugin;
}

void InstanceFurther(benchmark::State& state)
{
    constexpr int kInstances = 8;
    testsupport::LogCapture quiet;
    bench::QuietHost host;
    const bool withConverter = state.range(0) != 0;
    const std::unique_ptr<zulib::Plugin> first = startInstance(host, true);

    double seconds = 0;
    double bytes = 0;
    int64_t started = 0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<zulib::Plugin>> further;
        further.reserve(kInstances);
        const double before = heapInUse();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kInstances; ++i)
            further.push_back(startInstance(host, withConverter));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes += heapInUse() - before;
        started += kInstances;
        state.PauseTiming();
        further.clear();
        state.ResumeTiming();
    }
    state.counters["start_ms"] = seconds * 1000.0 / static_cast<double>(started);
    state.counters["bytes_per_instance"] = bytes / static_cast<double>(started);
}
BENCHMARK(InstanceFurther)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
