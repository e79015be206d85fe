// How many voices the engine renders in real time. Each iteration renders one second at the
// engine rate in host-sized blocks of 512 samples. Counters: ns_per_source_sample (cost of one
// source for one sample), realtime_factor (seconds of audio per second of CPU) and allocations
// (heap allocations made while rendering without events; must be 0).

#include "BenchSingle.h"
#include "LogCapture.h"
#include "zulib/engine/Engine.h"
#include "zulib/engine/Oscillator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Every allocation of the process is counted, so the benchmarks can show that rendering without
// events allocates nothing.
namespace
{
std::atomic<long> g_allocations{0};
}

// The replacements below pair malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

using namespace zulib;

namespace
{

constexpr int kBlock = 512;
constexpr int kSecond = 49920;

MidiEvent event(uint8_t status, uint8_t data1, uint8_t data2)
{
    MidiEvent e;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    return e;
}

struct BenchEngine
{
    BenchEngine()
    {
        engine.setHostSampleRate(static_cast<float>(kSecond));
        engine.storeSingle(767, bench::fourSourceSingle());
        engine.setSingle(767);
    }
    // Blocks of kBlock samples, or of fewer.
    void renderSeconds(int seconds, const std::vector<MidiEvent>& events = {}, int block = kBlock)
    {
        const std::vector<MidiEvent> none;
        for (int done = 0; done < seconds * kSecond; done += block)
        {
            float* outputs[2] = {left, right};
            engine.process(outputs, block, done == 0 ? events : none);
        }
        benchmark::DoNotOptimize(left[0]);
    }

    testsupport::LogCapture quiet;
    SilentEngineListener listener;
    Engine engine{listener};
    float left[kBlock] = {};
    float right[kBlock] = {};
};

void setCounters(benchmark::State& state, double sourceCount, long allocations)
{
    state.counters["allocations"] = static_cast<double>(allocations);
    const double seconds = static_cast<double>(state.iterations());
    state.counters["realtime_factor"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["ns_per_source_sample"] = benchmark::Counter(
        seconds * kSecond * sourceCount * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void renderHeldVoices(benchmark::State& state, int voices, int block)
{
    BenchEngine bench;
    std::vector<MidiEvent> events = {event(0xD0, 64, 0), event(0xB0, 1, 64), event(0xE0, 0, 80)};
    for (int v = 0; v < voices; ++v)
        events.push_back(event(0x90, static_cast<uint8_t>(36 + v % 60), static_cast<uint8_t>(40 + v % 80)));
    bench.renderSeconds(1, events); // attacks and auto-bends under way, voices held
    if (bench.engine.voiceCount() != static_cast<size_t>(voices))
        state.SkipWithError("voices did not start");
    const long before = g_allocations.load();
    for (auto _ : state)
        bench.renderSeconds(1, {}, block);
    setCounters(state, voices * 4.0, g_allocations.load() - before);
}

void BM_EngineRender(benchmark::State& state)
{
    renderHeldVoices(state, static_cast<int>(state.range(0)), kBlock);
}
BENCHMARK(BM_EngineRender)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// The same 64 voices asked for 16 samples at a time, as a host with tiny blocks or dense events
// makes the engine render: what each run costs beyond its samples.
void BM_EngineRenderShortBlocks(benchmark::State& state)
{
    renderHeldVoices(state, 64, 16);
}
BENCHMARK(BM_EngineRenderShortBlocks)->Unit(benchmark::kMillisecond);

// 64 voices in a 96.6 s release (index 99): their envelopes creep toward zero for the whole
// run, where denormal arithmetic would show as a slow-down against the held case.
void BM_EngineReleasingVoices(benchmark::State& state)
{
    BenchEngine bench;
    Single single = bench::fourSourceSingle();
    for (SingleSource& source : single.sources)
        source.envRelease = 99;
    bench.engine.storeSingle(766, single);
    bench.engine.setSingle(766);
    std::vector<MidiEvent> events;
    for (int v = 0; v < 64; ++v)
        events.push_back(event(0x90, static_cast<uint8_t>(36 + v % 60), 100));
    bench.renderSeconds(1, events);
    events.clear();
    for (int v = 0; v < 60; ++v)
        events.push_back(event(0x80, static_cast<uint8_t>(36 + v), 0));
    bench.renderSeconds(1, events);
    const long before = g_allocations.load();
    for (auto _ : state)
        bench.renderSeconds(1);
    const long allocations = g_allocations.load() - before;
    if (bench.engine.voiceCount() != 64)
        state.SkipWithError("releasing voices ended early");
    setCounters(state, 64 * 4.0, allocations);
}
BENCHMARK(BM_EngineReleasingVoices)->Unit(benchmark::kMillisecond);

// The wave reader alone, in runs of 64, 32 or 16 samples (the second argument) from a looping
// 2,048-sample zone at a step of about 3.7 samples: first argument 0 the portable reader, 1 the
// AVX2 one. Counter: ns per sample.
void BM_OscillatorRun(benchmark::State& state)
{
    const bool avx2 = state.range(0) == 1;
    const int run = static_cast<int>(state.range(1));
    if (avx2 && !oscillator::avx2Available())
    {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    std::vector<float> wave(2048);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<float>(i % 97) * 0.01f - 0.5f;
    const auto zone = oscillator::Zone::make(wave.data(), static_cast<uint32_t>(wave.size()), true);
    const auto step = oscillator::Step::make(zone, oscillator::stepFromSamples(3.7123));
    oscillator::Phase phase = 0;
    float out[64];
    for (auto _ : state)
    {
        phase = avx2 ? oscillator::renderAvx2(zone, phase, step, out, run)
                     : oscillator::renderPortable(zone, phase, step, out, run);
        benchmark::DoNotOptimize(out[0]);
    }
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * run * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OscillatorRun)->Args({0, 64})->Args({1, 64})->Args({0, 32})->Args({1, 32})->Args({0, 16})->Args({1, 16});

} // namespace

BENCHMARK_MAIN();
