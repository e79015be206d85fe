// The whole host path: the built Orvo.so loaded through its entry point, as a host loads it,
// playing orvo-render's built-in demo (about 33 seconds, seven programs, up to a dozen voices)
// block by block at common host rates. Counter realtime_factor: seconds of audio per second of
// wall time, so 1 is the least a host can live with. instance_start: creating and closing one
// instance (engine, wave ROM, factory banks), the wait a host sees when it adds the plug-in.

#include "BenchModule.h"
#include "DemoSong.h"
#include "Renderer.h"
#include "platform/vst24/VstHost.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

using bench::createInstance;
using bench::orvoModule;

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

} // namespace
