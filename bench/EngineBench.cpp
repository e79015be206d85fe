// How many voices the engine renders in real time. Each iteration renders one second at the
// engine rate in host-sized blocks of 512 samples. Counters: ns_per_source_sample (cost of one
// source for one sample), realtime_factor (seconds of audio per second of CPU) and allocations
// (heap allocations made while rendering without events; must be 0).

#include "LogCapture.h"
#include "zulib/engine/Engine.h"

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

// Four looping sources with every modulation live: LFO vibrato deepened by wheel and pressure,
// pressure to pitch and level, auto-bend, key scaling, velocity and an AM pair.
Single fourSourceSingle()
{
    Single single;
    std::strcpy(single.name, "Bench");
    single.volume = 80;
    single.polyMode = 1; // Poly 2: repeated notes stack, so any number of voices can be held
    single.source2or4 = 1;
    single.ampModS1S2 = 1;
    single.pressureToFreq = 55;
    single.vibratoDepth = 70;
    single.pressureToVibrato = 60;
    single.pitchBendDepth = 2;
    single.lfoSpeed = 40;
    single.lfoShape = 0;
    single.keyScaleCurve = 1;
    single.autoBendDepth = 60;
    single.autoBendTime = 30;
    single.velToDepth = 60;
    single.autoBendKeyScaleToTime = 40;
    const uint8_t waves[4] = {13, 32, 40, 234}; // Saw 1, Square 1, French Horn, String Loop
    for (int s = 0; s < 4; ++s)
    {
        SingleSource& source = single.sources[s];
        source.fine = 50 + s;
        source.coarse = 84;
        source.wave = waves[s];
        source.keyTrack = true;
        source.vibABend = true;
        source.pressureToFreq = true;
        source.velCurve = s;
        source.envLevel = 90;
        source.envAttack = 10;
        source.envDecay = 40;
        source.envSustain = 80;
        source.envRelease = 50;
        source.levelModVel = 70;
        source.levelModPressure = 60;
        source.levelModKeyScale = 60;
        source.timeModVel = 55;
        source.timeModKeyScale = 55;
        source.freqKeyScaleToFreq = 52;
    }
    return single;
}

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
        engine.storeSingle(767, fourSourceSingle());
        engine.setSingle(767);
    }
    void renderSeconds(int seconds, const std::vector<MidiEvent>& events = {})
    {
        const std::vector<MidiEvent> none;
        for (int done = 0; done < seconds * kSecond; done += kBlock)
        {
            float* outputs[2] = {left, right};
            engine.process(outputs, kBlock, done == 0 ? events : none);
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

void BM_EngineRender(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    BenchEngine bench;
    std::vector<MidiEvent> events = {event(0xD0, 64, 0), event(0xB0, 1, 64), event(0xE0, 0, 80)};
    for (int v = 0; v < voices; ++v)
        events.push_back(event(0x90, static_cast<uint8_t>(36 + v % 60), static_cast<uint8_t>(40 + v % 80)));
    bench.renderSeconds(1, events); // attacks and auto-bends under way, voices held
    if (bench.engine.voiceCount() != static_cast<size_t>(voices))
        state.SkipWithError("voices did not start");
    const long before = g_allocations.load();
    for (auto _ : state)
        bench.renderSeconds(1);
    setCounters(state, voices * 4.0, g_allocations.load() - before);
}
BENCHMARK(BM_EngineRender)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// 64 voices in a 96.6 s release (index 99): their envelopes creep toward zero for the whole
// run, where denormal arithmetic would show as a slow-down against the held case.
void BM_EngineReleasingVoices(benchmark::State& state)
{
    BenchEngine bench;
    Single single = fourSourceSingle();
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

} // namespace

BENCHMARK_MAIN();
