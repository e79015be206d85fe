// Voices per core through the module, as a host runs it: the built Orvo.so loaded through its
// entry point plays factory program IB-2 Cathedral (four looping sources) at 44.1 kHz, holding a
// chord of 32 or 128 notes from the first block, in host blocks of 64 or 512 frames. Each round
// times kSeconds of the held chord and, after the chord has been released and has died away, the
// same kSeconds without notes (the converter and the output); the chord's cost is the difference.
// Counters, the medians of the rounds: us_per_voice_second (CPU per voice and second of audio)
// and voices_per_core (how many such voices one core keeps up with in real time).

#include "BenchModule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr float kRate = 44100.0f;
constexpr int32_t kCathedral = 9; // IB-2
constexpr int kSeconds = 5;

// CPU seconds for kSeconds of audio in blocks of block frames.
double renderSeconds(vst24::HostedPlugin& plugin, int32_t block, std::vector<float>& left,
                     std::vector<float>& right)
{
    float* outputs[2] = {left.data(), right.data()};
    const int blocks = static_cast<int>(kRate) * kSeconds / block;
    const double start = bench::threadSeconds();
    for (int b = 0; b < blocks; ++b)
        plugin.process(outputs, block);
    const double spent = bench::threadSeconds() - start;
    benchmark::DoNotOptimize(left[0]);
    return spent;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

void ModuleVoices(benchmark::State& state)
{
    std::unique_ptr<vst24::HostedPlugin> plugin = bench::createInstance(state);
    if (!plugin)
        return;
    const int notes = static_cast<int>(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    plugin->start(kRate, block);
    plugin->dispatch(vst24::PluginRequest::SetProgram, 0, kCathedral);
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    float* outputs[2] = {left.data(), right.data()};

    // Notes over four octaves; the program plays repeated notes as further voices.
    std::vector<vst24::HostMidiEvent> chord;
    for (int n = 0; n < notes; ++n)
        chord.push_back({0, 0x90, static_cast<uint8_t>(36 + (n * 5) % 48), 100, {}});

    std::vector<double> perVoiceSecond;
    for (auto _ : state)
    {
        plugin->sendEvents(chord);
        const double held = renderSeconds(*plugin, block, left, right);
        plugin->sendEvents({{0, 0xB0, 123, 0, {}}});                  // all notes off
        for (int b = 0; b < static_cast<int>(kRate) * 3 / block; ++b) // the releases die away
            plugin->process(outputs, block);
        const double silent = renderSeconds(*plugin, block, left, right);
        perVoiceSecond.push_back((held - silent) / (static_cast<double>(notes) * kSeconds));
    }
    const double cost = median(perVoiceSecond);
    state.counters["us_per_voice_second"] = cost * 1e6;
    state.counters["voices_per_core"] = cost > 0 ? 1.0 / cost : 0.0;
}
BENCHMARK(ModuleVoices)
    ->ArgNames({"notes", "block"})
    ->Args({32, 512})
    ->Args({32, 64})
    ->Args({128, 512})
    ->Args({128, 64})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
