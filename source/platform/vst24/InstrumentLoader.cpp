/*
 * Finds files beside the running executable and loads one playable instrument. loadInstrument
 * checks the path and loads the module, then creates one instance. It rejects anything that is not
 * a synth rendering with replacing process.
 */
#include "platform/vst24/InstrumentLoader.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vst24
{

std::string besideProgram(const char* name)
{
    char path[4096];
#ifdef _WIN32
    // A zero length means failure and a full buffer means the path was cut off; both fall back to
    // the bare name.
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return name;
    const std::string self(path, length);
    const size_t slash = self.find_last_of("/\\");
#else
    // readlink writes no terminator, so one byte is kept free and the length is used explicitly.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return name;
    const std::string self(path, static_cast<size_t>(length));
    const size_t slash = self.rfind('/');
#endif
    // "/usr/local/bin/host" with "a.so" gives "/usr/local/bin/a.so"; with no slash the result is
    // "./a.so".
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + name;
}

bool loadInstrument(const std::string& path, const std::string& hostName, LoadedInstrument& out,
                    std::string& error, IHostDelegate* delegate)
{
    // Cleared first, so a failed load leaves out empty.
    out.reset();
    struct stat status
    {
    };
    if (stat(path.c_str(), &status) != 0)
    {
        error = "cannot open the module " + path + ": " + std::strerror(errno);
        return false;
    }
    std::unique_ptr<PluginModule> module = PluginModule::open(path, error);
    if (!module)
        return false;
    // On an early return the local plugin is destroyed before module, because it is declared
    // later.
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::create(*module, error, delegate);
    if (!plugin)
        return false;
    // 2 is the Synth category.
    const bool instrument = (plugin->effect()->flags & EffectFlags::IsSynth) ||
                            plugin->dispatch(PluginRequest::GetPlugCategory) == 2;
    if (!instrument)
    {
        error = path + " is not an instrument (a VST 2.4 synth); " + hostName + " plays instruments only";
        return false;
    }
    if (!(plugin->effect()->flags & EffectFlags::CanReplacing) || !plugin->effect()->processReplacing)
    {
        error = path + " cannot render with replacing process";
        return false;
    }
    out.module = std::move(module);
    out.plugin = std::move(plugin);
    return true;
}

} // namespace vst24
