#pragma once
// The built Orvo.so as a host loads it, shared by the benchmarks of the host path.

#include "platform/vst24/VstHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace bench
{

// The module, loaded once through its entry point; null (with the loader's message on stderr)
// when it cannot be loaded.
inline vst24::PluginModule* orvoModule()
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
inline std::unique_ptr<vst24::HostedPlugin> createInstance(benchmark::State& state)
{
    vst24::PluginModule* module = orvoModule();
    std::string error;
    std::unique_ptr<vst24::HostedPlugin> plugin =
        module ? vst24::HostedPlugin::create(*module, error) : nullptr;
    if (!plugin)
        state.SkipWithError("Orvo.so could not be loaded");
    return plugin;
}

// CPU seconds this thread has used.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace bench
