// The whole host path: the built Orvo.so loaded through its entry point, as a host loads it,
// playing orvo-render's built-in demo (about 33 seconds, seven programs, up to a dozen voices)
// block by block at common host rates. Counter realtime_factor: seconds of audio per second of
// wall time, so 1 is the least a host can live with. instance_start: creating and closing one
// instance (engine, wave ROM, factory banks), the wait a host sees when it adds the plug-in.

#include "BenchSingle.h"
#include "DemoSong.h"
#include "Renderer.h"
#include "platform/vst24/VstHost.h"
#include "zulib/patch/Sysex.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{

vst24::PluginModule* orvoModule()
{
    static std::unique_ptr<vst24::PluginModule> module = []
    {
        std::string error;
        auto loaded = vst24::PluginModule::open(std::string(ORVO_BINARY_DIR) + "/Orvo.so", error);
        if (!loaded)
            std::fprintf(stderr, "%s\n", error.c_str());
        return loaded;
    }();
    return module.get();
}

// An instance of the module, or null with the benchmark marked as failed.
std::unique_ptr<vst24::HostedPlugin> createInstance(benchmark::State& state)
{
    vst24::PluginModule* module = orvoModule();
    std::string error;
    std::unique_ptr<vst24::HostedPlugin> plugin =
        module ? vst24::HostedPlugin::create(*module, error) : nullptr;
    if (!plugin)
        state.SkipWithError("Orvo.so could not be loaded");
    return plugin;
}

void ModuleDemo(benchmark::State& state)
{
    std::unique_ptr<vst24::HostedPlugin> plugin = createInstance(state);
    if (!plugin)
        return;
    const double rate = static_cast<double>(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    plugin->start(static_cast<float>(rate), block);
    const render::Timeline timeline = render::demoTimeline(rate);
    render::RenderSettings settings;
    settings.blockSize = block;
    settings.tailSeconds = 1.0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        render::RenderResult result;
        render::renderTimeline(
            *plugin, timeline, settings,
            [](const float* left, const float*, int32_t)
            {
                benchmark::DoNotOptimize(left[0]);
                return true;
            },
            nullptr, result);
        frames += result.frames;
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(frames) / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(ModuleDemo)
    ->Args({44100, 512})
    ->Args({48000, 128})
    ->Args({96000, 1024})
    ->Unit(benchmark::kMillisecond);

void ModuleInstanceStart(benchmark::State& state)
{
    vst24::PluginModule* module = orvoModule();
    if (!module)
    {
        state.SkipWithError("Orvo.so could not be loaded");
        return;
    }
    for (auto _ : state)
    {
        std::string error;
        std::unique_ptr<vst24::HostedPlugin> plugin = vst24::HostedPlugin::create(*module, error);
        benchmark::DoNotOptimize(plugin.get());
    }
}
BENCHMARK(ModuleInstanceStart)->Unit(benchmark::kMillisecond);

// The Orvo half of bench/side-by-side.sh: the four-source benchmark single holds a chord of
// kChordNotes notes for ten seconds through the module at 44.1 kHz in blocks of 512, as FluidSynth
// plays the same chord in the script. Counter ns_per_oscillator_second: the CPU time of this
// thread per oscillator (source) and second of audio, after the cost of the same ten seconds
// without notes (the converter, the output) has been taken off.
constexpr int kChordNotes = 16;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU seconds for ten seconds of audio with the given notes held from the first block.
double renderHeld(vst24::HostedPlugin& plugin, int notes)
{
    constexpr int32_t kBlock = 512;
    constexpr int kBlocks = 44100 * 10 / kBlock;
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<vst24::HostMidiEvent> chord;
    for (int n = 0; n < notes; ++n)
        chord.push_back({0, 0x90, static_cast<uint8_t>(48 + n * 2), 100, {}});
    plugin.sendEvents(chord);
    const double start = threadSeconds();
    for (int b = 0; b < kBlocks; ++b)
        plugin.process(outputs, kBlock);
    const double spent = threadSeconds() - start;
    plugin.sendEvents({{0, 0xB0, 123, 0, {}}});  // all notes off
    for (int b = 0; b < 44100 * 3 / kBlock; ++b) // the releases die away
        plugin.process(outputs, kBlock);
    benchmark::DoNotOptimize(left[0]);
    return spent;
}

void SideBySideOrvo(benchmark::State& state)
{
    std::unique_ptr<vst24::HostedPlugin> plugin = createInstance(state);
    if (!plugin)
        return;
    plugin->start(44100.0f, 512);
    std::vector<uint8_t> dump;
    zulib::Sysex::writeSingles(dump, bench::fourSourceSingle(), 0, zulib::StorageLocation::I, 0);
    if (!plugin->setChunk(dump, true))
    {
        state.SkipWithError("the benchmark single was refused");
        return;
    }
    double notes = 0, silence = 0;
    for (auto _ : state)
    {
        notes += renderHeld(*plugin, kChordNotes);
        silence += renderHeld(*plugin, 0);
    }
    const double oscillatorSeconds = static_cast<double>(state.iterations()) * kChordNotes * 4 * 10.0;
    state.counters["ns_per_oscillator_second"] = (notes - silence) * 1e9 / oscillatorSeconds;
}
BENCHMARK(SideBySideOrvo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
