/*
 * Loads the built module once for the whole program and hands each test a freshly started
 * instance. render then feeds sorted MIDI events to it block by block and collects the output.
 * measureFrequency reads a pitch from the samples, and StdoutCapture points the process's standard
 * output descriptor at a temporary file until its lines are read.
 */
#include "HostFixture.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vsttest
{

#ifdef _WIN32
std::string besideTestProgram(const char* name)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string self(path, length);
    // If the path has no separator, find_last_of gives npos and npos + 1 wraps to 0, so only the
    // bare name is returned.
    return self.substr(0, self.find_last_of("\\/") + 1) + name;
}
#endif

std::string orvoModulePath()
{
#if defined(_WIN64)
    return besideTestProgram("Orvo_Win64.dll");
#elif defined(_WIN32)
    return besideTestProgram("Orvo_Win32.dll");
#else
    return std::string(ORVO_BINARY_DIR) + "/Orvo.so";
#endif
}

vst24::PluginModule& orvoModule()
{
    // A function-local static is initialised once, on first use; a load failure aborts the run
    // because no test could use the module.
    static std::unique_ptr<vst24::PluginModule> module = []
    {
        std::string error;
        std::unique_ptr<vst24::PluginModule> loaded = vst24::PluginModule::open(orvoModulePath(), error);
        if (!loaded)
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return loaded;
    }();
    return *module;
}

std::unique_ptr<vst24::HostedPlugin> startedOrvo(float sampleRate, int32_t blockSize)
{
    std::string error;
    std::unique_ptr<vst24::HostedPlugin> plugin = vst24::HostedPlugin::create(orvoModule(), error);
    if (!plugin)
    {
        // The test is marked failed but carries on, so callers must check for nullptr.
        ADD_FAILURE() << error;
        return nullptr;
    }
    plugin->start(sampleRate, blockSize);
    // Cleared after start so the record holds only what the test itself causes.
    plugin->record().clear();
    return plugin;
}

vst24::HostMidiEvent midi(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2)
{
    vst24::HostMidiEvent event;
    event.deltaFrames = deltaFrames;
    event.status = status;
    event.data1 = data1;
    event.data2 = data2;
    return event;
}

vst24::HostMidiEvent sysex(int32_t deltaFrames, std::vector<uint8_t> bytes)
{
    vst24::HostMidiEvent event;
    event.deltaFrames = deltaFrames;
    event.sysex = std::move(bytes);
    return event;
}

std::vector<float> render(vst24::HostedPlugin& plugin, int64_t frames,
                          std::vector<vst24::HostMidiEvent> events, std::vector<float>* right)
{
    const int32_t block = plugin.blockSize();
    std::vector<float> left;
    std::vector<float> l(static_cast<size_t>(block)), r(static_cast<size_t>(block));
    float* outputs[2] = {l.data(), r.data()};
    // A stable sort keeps events on the same frame in the order given, so a note-off and note-on
    // at one frame stay in sequence.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.deltaFrames < b.deltaFrames; });
    size_t next = 0;
    for (int64_t start = 0; start < frames; start += block)
    {
        // The last block may be short: 1000 frames in blocks of 256 end with one of 232.
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(block, frames - start));
        std::vector<vst24::HostMidiEvent> now;
        // An event goes with the block that holds its frame and is rebased to it: frame 300 with
        // blocks of 256 is sent in the second block as 44. Events at or beyond frames are never
        // sent.
        while (next < events.size() && events[next].deltaFrames < start + n)
        {
            vst24::HostMidiEvent event = events[next++];
            event.deltaFrames -= static_cast<int32_t>(start);
            now.push_back(event);
        }
        if (!now.empty())
            plugin.sendEvents(now);
        plugin.process(outputs, n);
        left.insert(left.end(), l.begin(), l.begin() + n);
        if (right)
            right->insert(right->end(), r.begin(), r.begin() + n);
    }
    return left;
}

double measureFrequency(const std::vector<float>& samples, double sampleRate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
        {
            // Interpolates where the line between the two samples crosses zero: -0.5 then 0.5 at i
            // = 10 gives t = 9.5.
            const double t = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    if (crossings < 2)
        return 0;
    // The crossings span crossings - 1 whole periods between first and last.
    return (crossings - 1) * sampleRate / (last - first);
}

StdoutCapture::StdoutCapture()
{
    // Flushing first keeps earlier buffered output on the console and out of the file.
    std::fflush(stdout);
    m_file = std::tmpfile();
    m_saved = dup(STDOUT_FILENO);
    dup2(fileno(m_file), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    stop();
    std::fclose(m_file);
}

void StdoutCapture::stop()
{
    // m_saved is -1 once restored, so both lines() and the destructor may call stop.
    if (m_saved < 0)
        return;
    std::fflush(stdout);
    dup2(m_saved, STDOUT_FILENO);
    close(m_saved);
    m_saved = -1;
}

std::vector<std::string> StdoutCapture::messages()
{
    std::vector<std::string> result;
    for (const std::string& line : lines())
    {
        const size_t colon = line.find(": ");
        result.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
    }
    return result;
}

std::vector<std::string> StdoutCapture::lines()
{
    stop();
    std::vector<std::string> collected;
    // The write position sits at the end of the file, so reading starts from the beginning again.
    std::rewind(m_file);
    char buffer[4096];
    // A line longer than the buffer comes back as several entries.
    while (std::fgets(buffer, sizeof buffer, m_file))
    {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        collected.push_back(line);
    }
    return collected;
}

} // namespace vsttest
