#pragma once
// Loading an instrument the way every host of ours does: the module from its path, one instance
// through the entry point, and the checks that it is an instrument we can play (a synth that
// renders with replacing process). Shared by orvo-render and orvo.

#include "platform/vst24/VstHost.h"

#include <memory>
#include <string>

namespace vst24
{

struct LoadedInstrument
{
    std::unique_ptr<PluginModule> module;
    std::unique_ptr<HostedPlugin> plugin; // declared after the module: closed before it unloads

    // The instance closes before its module unloads, also when one is replaced by another.
    void reset()
    {
        plugin.reset();
        module.reset();
    }
    LoadedInstrument() = default;
    LoadedInstrument(LoadedInstrument&&) = default;
    LoadedInstrument& operator=(LoadedInstrument&& other) noexcept
    {
        reset();
        module = std::move(other.module);
        plugin = std::move(other.plugin);
        return *this;
    }
    ~LoadedInstrument() { reset(); }
};

// The path of a file beside the running program (where the build puts Orvo.so).
std::string besideProgram(const char* name);

// False and a message in error when the module cannot be loaded, refuses to start, or is not an
// instrument; hostName names the program in that message. The delegate, when given, answers
// every request of the new instance (see HostedPlugin::create).
bool loadInstrument(const std::string& path, const std::string& hostName, LoadedInstrument& out,
                    std::string& error, IHostDelegate* delegate = nullptr);

} // namespace vst24
