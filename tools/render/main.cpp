// orvo-render: an offline VST 2.4 host. Plays a Standard MIDI File or the built-in demo through
// an instrument module (Orvo.so by default) and writes a WAV file.

#include "DemoSong.h"
#include "MidiFile.h"
#include "Options.h"
#include "Progress.h"
#include "Renderer.h"
#include "WavWriter.h"
#include "platform/vst24/InstrumentLoader.h"
#include "platform/vst24/VstHost.h"
#include "zulib/tuning/Mts.h"
#include "zulib/tuning/Scala.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace render;
using vst24::PluginRequest;

namespace
{

// Prints the message on stderr with the program's prefix and gives exit status 1; usage errors in
// main use 2 instead.
int fail(const std::string& message)
{
    std::fprintf(stderr, "orvo-render: %s\n", message.c_str());
    return 1;
}

std::string fourCharacterText(int32_t id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        // Takes the most significant byte first and shows anything unprintable as '?': 0x41424344
        // gives "ABCD".
        const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// The name of program i: the indexed request where the plug-in answers it, else switching to
// the program and asking for the current name.
std::string programName(vst24::HostedPlugin& plugin, int32_t index)
{
    bool found = false;
    std::string name = plugin.programNameIndexed(index, &found);
    if (found)
        return name;
    // Changes the plug-in's current program as a side effect; listPrograms puts the original
    // program back afterwards.
    plugin.dispatch(PluginRequest::SetProgram, 0, index);
    return plugin.programName();
}

void listPrograms(std::FILE* out, vst24::HostedPlugin& plugin)
{
    // Remembered before the loop, because programName may switch programs.
    const int32_t current = static_cast<int32_t>(plugin.dispatch(PluginRequest::GetProgram));
    for (int32_t i = 0; i < plugin.effect()->numPrograms; ++i)
        std::fprintf(out, "%4d  %s\n", i, programName(plugin, i).c_str());
    // Restored only if the listing moved it, so a plug-in that answered every indexed request is
    // sent no program change.
    if (plugin.dispatch(PluginRequest::GetProgram) != current)
        plugin.dispatch(PluginRequest::SetProgram, 0, current);
}

void printInfo(std::FILE* out, vst24::HostedPlugin& plugin)
{
    const AEffect* effect = plugin.effect();
    std::fprintf(out, "Effect name:    %s\n", plugin.effectName().c_str());
    std::fprintf(out, "Product:        %s\n", plugin.productString().c_str());
    std::fprintf(out, "Vendor:         %s\n", plugin.vendorString().c_str());
    std::fprintf(out, "Vendor version: %ld\n",
                 static_cast<long>(plugin.dispatch(PluginRequest::GetVendorVersion)));
    std::fprintf(out, "Unique ID:      '%s' (0x%08X)\n", fourCharacterText(effect->uniqueID).c_str(),
                 static_cast<unsigned>(effect->uniqueID));
    std::fprintf(out, "Version:        %d\n", effect->version);
    std::fprintf(out, "VST version:    %ld\n",
                 static_cast<long>(plugin.dispatch(PluginRequest::GetVstVersion)));
    const intptr_t category = plugin.dispatch(PluginRequest::GetPlugCategory);
    std::fprintf(out, "Category:       %s\n",
                 category == 2   ? "synth"
                 : category == 1 ? "effect"
                                 : std::to_string(category).c_str());
    std::fprintf(out, "Inputs/outputs: %d/%d\n", effect->numInputs, effect->numOutputs);
    std::string flags;
    // Flags are named in this fixed order and separated by single spaces; unset bits, and bits not
    // in this table, print nothing.
    const std::pair<int32_t, const char*> flagNames[] = {
        {vst24::EffectFlags::HasEditor, "editor"},      {vst24::EffectFlags::CanReplacing, "replacing"},
        {vst24::EffectFlags::ProgramChunks, "chunks"},  {vst24::EffectFlags::IsSynth, "synth"},
        {vst24::EffectFlags::NoSoundInStop, "no-tail"}, {vst24::EffectFlags::CanDoubleReplacing, "double"},
    };
    for (const auto& [bit, name] : flagNames)
        if (effect->flags & bit)
        {
            if (!flags.empty())
                flags += ' ';
            flags += name;
        }
    std::fprintf(out, "Flags:          %s\n", flags.c_str());
    std::fprintf(out, "MIDI channels:  %ld in, %ld out\n",
                 static_cast<long>(plugin.dispatch(PluginRequest::GetNumMidiInputChannels)),
                 static_cast<long>(plugin.dispatch(PluginRequest::GetNumMidiOutputChannels)));
    std::fprintf(out, "\nPrograms (%d):\n", effect->numPrograms);
    listPrograms(out, plugin);
    std::fprintf(out, "\nParameters (%d):\n", effect->numParams);
    for (int32_t i = 0; i < effect->numParams; ++i)
    {
        const std::string label = plugin.parameterLabel(i);
        // Each parameter line shows the index, the name, the displayed value with its unit label
        // if there is one, and the raw value from getParameter.
        std::fprintf(out, "%4d  %-8s  %8s%s%s   (%.4f)\n", i, plugin.parameterName(i).c_str(),
                     plugin.parameterDisplay(i).c_str(), label.empty() ? "" : " ", label.c_str(),
                     static_cast<double>(plugin.getParameter(i)));
    }
}

bool writeSysexOut(const std::string& path, const vst24::HostRecord& record, size_t& count,
                   std::string& error)
{
    // Truncates or creates the file even when the plug-in sent nothing, in which case the file is
    // left empty.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    count = 0;
    for (const vst24::ReceivedEvent& event : record.midiOut)
        if (event.type == static_cast<int32_t>(vst24::EventType::Sysex) && !event.bytes.empty())
        {
            file.write(reinterpret_cast<const char*>(event.bytes.data()),
                       static_cast<std::streamsize>(event.bytes.size()));
            ++count;
        }
    file.close();
    // An open or write failure leaves the stream in a failed state, and that state is checked
    // once, after close.
    if (!file)
    {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

const char* formatName(SampleFormat format)
{
    return format == SampleFormat::Pcm16   ? "16-bit"
           : format == SampleFormat::Pcm24 ? "24-bit"
                                           : "32-bit float";
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    // Passes the arguments after the program name; a parse error prints the message and the usage
    // to stderr and exits with 2.
    if (!parseOptions(options, std::vector<std::string>(argv + 1, argv + argc), error))
    {
        std::fprintf(stderr, "orvo-render: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (options.help)
    {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // Our own report goes to the standard output as it was. The plug-in's log lines, which
    // plug-ins write to the same standard output, are dropped unless --verbose asks for them.
    std::FILE* report = stdout;
    if (!options.verbose)
    {
        // Flushed first, so anything already buffered reaches the real stdout before fd 1 is
        // pointed at /dev/null.
        std::fflush(stdout);
        // saved keeps the original stdout as a new descriptor; report writes through it while fd 1
        // is discarded.
        const int saved = dup(STDOUT_FILENO);
        const int nothing = open("/dev/null", O_WRONLY);
        std::FILE* ours = saved >= 0 ? fdopen(saved, "w") : nullptr;
        // If any step fails, report stays stdout and the plug-in's lines stay visible; closing
        // ours also closes saved.
        if (ours && nothing >= 0 && dup2(nothing, STDOUT_FILENO) >= 0)
            report = ours;
        else if (ours)
            std::fclose(ours);
        // After dup2, fd 1 refers to /dev/null on its own, so this extra descriptor is no longer
        // needed.
        if (nothing >= 0)
            close(nothing);
    }

    // Inputs first, so that a bad file is reported before the instrument starts.
    Timeline timeline;
    // The list and info modes read no timeline, so they need no MIDI file.
    if (!options.listPrograms && !options.info)
    {
        if (options.demo)
            timeline = demoTimeline(options.sampleRate);
        else if (!readMidiFile(timeline, options.midiPath, options.sampleRate, error))
            return fail(error);
    }
    Timeline sysexFirst;
    for (const std::string& path : options.syxFiles)
    {
        std::vector<std::vector<uint8_t>> messages;
        if (!readSyxFile(messages, path, error))
            return fail(error);
        // Each message becomes an event at frame 0, in file order and in the order the --syx
        // options were given.
        for (std::vector<uint8_t>& message : messages)
        {
            TimedEvent event;
            event.sysex = std::move(message);
            sysexFirst.push_back(std::move(event));
        }
    }
    // A Scala tuning reaches the instrument as a tuning dump for every device, ahead of
    // everything else, so any instrument that takes the MIDI Tuning Standard plays in it.
    if (!options.sclPath.empty() || !options.kbmPath.empty())
    {
        zulib::Tuning tuning;
        std::string description;
        // A load failure ends the run before the plug-in is loaded.
        if (!zulib::loadScalaFiles(options.sclPath, options.kbmPath, tuning, description, error))
            return fail(error);
        TimedEvent event;
        event.sysex.resize(zulib::mts::kBulkDumpSize);
        // The dump fills a vector sized by kBulkDumpSize and goes to the front, so it comes before
        // every --syx message.
        zulib::mts::writeBulkDump(tuning, zulib::mts::kAllDevices, 0, event.sysex.data());
        sysexFirst.insert(sysexFirst.begin(), std::move(event));
        // A tuning dump cannot say that a key plays nothing, so the notes of keys the mapping
        // leaves out are not sent at all.
        std::erase_if(timeline,
                      [&tuning](const TimedEvent& e)
                      {
                          // Only note-on and note-off on any channel are tested, by key number;
                          // SysEx events and all other messages stay.
                          const uint8_t kind = e.status & 0xF0;
                          return e.sysex.empty() && (kind == 0x80 || kind == 0x90) &&
                                 !tuning.isMapped(e.data1 & 0x7F);
                      });
    }
    // Placed at the front at frame 0, these events go out in the first block, in this order and
    // ahead of the timeline's own frame-0 events.
    timeline.insert(timeline.begin(), sysexFirst.begin(), sysexFirst.end());

    const std::string pluginPath =
        options.pluginPath.empty() ? vst24::besideProgram("Orvo.so") : options.pluginPath;
    vst24::LoadedInstrument loaded;
    if (!vst24::loadInstrument(pluginPath, "orvo-render", loaded, error))
        return fail(error);
    vst24::HostedPlugin* plugin = loaded.plugin.get();

    // These modes print to report and exit before the plug-in is started.
    if (options.info || options.listPrograms)
    {
        if (options.info)
            printInfo(report, *plugin);
        else
            listPrograms(report, *plugin);
        std::fflush(report);
        return 0;
    }

    // Started with the run's sample rate and with the block size, which is the largest block
    // renderTimeline will pass.
    plugin->start(static_cast<float>(options.sampleRate), options.blockSize);
    if (options.program >= 0)
    {
        // Checked only once the plug-in is loaded, since the number of programs comes from it;
        // valid numbers run from 0 to numPrograms - 1.
        if (options.program >= plugin->effect()->numPrograms)
            return fail("--program " + std::to_string(options.program) + " is beyond the plug-in's " +
                        std::to_string(plugin->effect()->numPrograms) + " programs");
        plugin->dispatch(PluginRequest::SetProgram, 0, options.program);
    }

    WavWriter writer;
    // Opened only after the plug-in has loaded, so a bad module leaves no output file. The WAV
    // header takes the rate rounded to an integer, so 44100.4 gives 44100.
    if (!writer.open(options.outputPath, static_cast<int>(std::lround(options.sampleRate)), options.format,
                     error))
        return fail(error);
    // The bar goes to stderr, apart from report, and is turned off by --quiet.
    Progress progress(stderr, options.sampleRate, !options.quiet);
    RenderSettings settings;
    settings.blockSize = options.blockSize;
    settings.tailSeconds = options.tailSeconds;
    RenderResult result;
    const bool rendered = renderTimeline(
        *plugin, timeline, settings,
        [&](const float* left, const float* right, int32_t frames)
        { return writer.write(left, right, frames, error); },
        [&](int64_t done, int64_t total) { progress.update(done, total); }, result);
    progress.finish();
    const double elapsed = progress.elapsedSeconds();
    plugin->suspend();
    // When the render stopped early, close is not reached and the writer's destructor closes the
    // file instead.
    if (!rendered || !writer.close(error))
        return fail(error);

    size_t sysexCount = 0;
    if (!options.sysexOutPath.empty() &&
        !writeSysexOut(options.sysexOutPath, plugin->record(), sysexCount, error))
        return fail(error);

    if (!options.quiet)
    {
        const double seconds = static_cast<double>(result.frames) / options.sampleRate;
        // dBFS takes 1.0 as full scale: a peak of 0.5 gives about -6.0, and silence prints as
        // -inf.
        const double peakDb =
            result.peak > 0 ? 20.0 * std::log10(static_cast<double>(result.peak)) : -INFINITY;
        std::fprintf(report, "orvo-render: wrote %s: %.1f s, %.0f Hz, %s, peak %.1f dBFS (%.1fx real time)\n",
                     options.outputPath.c_str(), seconds, options.sampleRate, formatName(options.format),
                     peakDb, elapsed > 0 ? seconds / elapsed : 0.0);
        if (!options.sysexOutPath.empty())
            std::fprintf(report, "orvo-render: wrote %zu SysEx message%s to %s\n", sysexCount,
                         sysexCount == 1 ? "" : "s", options.sysexOutPath.c_str());
        // A peak of exactly zero means no sample moved, and a peak above 1 means samples went past
        // full scale.
        if (result.peak == 0)
            std::fprintf(report, "orvo-render: the render is silent\n");
        if (result.peak > 1)
            std::fprintf(report, "orvo-render: the render exceeds full scale and was clipped\n");
        std::fflush(report);
    }
    return 0;
}
