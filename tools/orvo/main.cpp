// orvo: the instrument as a program of its own. Loads Orvo.so through its entry point (so it
// plays exactly what hosts play), opens the editor in a window of its own, plays live audio
// through JACK or ALSA, takes MIDI and the computer keyboard, and keeps its state between runs.

#include "AudioOutput.h"
#include "ComputerKeyboard.h"
#include "FrameClock.h"
#include "HostWindow.h"
#include "LiveHost.h"
#include "MidiPorts.h"
#include "Options.h"
#include "StateFile.h"
#include "StateLock.h"
#include "StateWriter.h"
#include "platform/vst24/InstrumentLoader.h"
#include "zulib/tuning/Mts.h"
#include "zulib/tuning/Scala.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

using namespace orvo;

namespace
{
volatile std::sig_atomic_t g_stopSignal = 0;

void onStopSignal(int signal)
{
    g_stopSignal = signal;
}

void say(const std::string& message)
{
    std::fprintf(stderr, "orvo: %s\n", message.c_str());
}

int fail(const std::string& message)
{
    say(message);
    return 1;
}

constexpr auto kLoopPeriod = std::chrono::milliseconds(10);
constexpr auto kTitlePeriod = std::chrono::milliseconds(250);
constexpr auto kSavePeriod = std::chrono::minutes(3);

// The instrument's state kept between runs: read at start, taken from the instrument on the
// main thread and written to the disk on a thread of its own.
class StateKeeper
{
public:
    explicit StateKeeper(std::string path) : m_path(std::move(path)) {}

    // Takes the state file for this process. False and a message when another orvo runs with
    // it: this one must not start (it would overwrite the other one's state, or be overwritten).
    bool lock(std::string& message)
    {
        if (m_path.empty())
            return true;
        std::string error;
        switch (m_lock.acquire(m_path, error))
        {
        case StateLock::Result::Locked:
            return true;
        case StateLock::Result::HeldByAnother:
            message =
                "another orvo" +
                (m_lock.holder() > 0 ? " (process " + std::to_string(m_lock.holder()) + ")" : std::string()) +
                " is running with the state " + m_path +
                "; end it first, or give this one a state of its own with --state FILE";
            return false;
        case StateLock::Result::Failed:
            say(error + "; a second orvo on the state " + m_path + " would not be noticed");
            return true;
        }
        return true;
    }

    // Restores the saved state into the instrument. A file the instrument refuses is set aside
    // and false returned: the caller then starts a fresh instance, the factory state.
    bool restore(vst24::HostedPlugin& plugin)
    {
        if (m_path.empty())
        {
            say("neither XDG_CONFIG_HOME nor HOME is set: the state is not kept");
            return true;
        }
        std::vector<uint8_t> bytes;
        std::string error;
        const StateRead read = readStateFile(m_path, bytes, error);
        if (read == StateRead::Missing)
            return true;
        if (read == StateRead::Read && !bytes.empty() && plugin.setChunk(bytes, false))
        {
            m_handed = bytes;
            return true;
        }
        std::string aside = setStateFileAside(m_path, error);
        if (aside.empty())
        {
            say("the saved state " + m_path + " is damaged and " + error + "; the factory state loads, and " +
                "the state will not be saved over it");
            m_path.clear();
        }
        else
        {
            say("the saved state " + m_path + " is damaged; it was moved to " + aside +
                " and the factory state loads");
        }
        return false;
    }

    // Main thread: takes the instrument's bank chunk and hands it to the writer when it differs
    // from what the file holds (or the last write failed). False when there is nothing to save.
    bool save(vst24::HostedPlugin& plugin)
    {
        if (m_path.empty())
            return false;
        std::vector<uint8_t> chunk = plugin.getChunk(false);
        if (chunk.empty())
            return false;
        if (!m_writer)
            m_writer = std::make_unique<StateWriter>(m_path, [](const std::string& line) { say(line); });
        if (chunk == m_handed && !m_writer->lastFailed())
            return true;
        m_handed = chunk;
        m_writer->write(std::move(chunk));
        return true;
    }

    // Waits for the writer: true when the file holds the last state handed over.
    bool finish() { return m_writer && m_writer->finish(); }

private:
    std::string m_path;
    StateLock m_lock;
    std::vector<uint8_t> m_handed; // the state the file holds, or will once written
    std::unique_ptr<StateWriter> m_writer;
};

class WindowEvents final : public IHostWindowEvents
{
public:
    WindowEvents(ComputerKeyboard& keyboard, vst24::HostedPlugin& plugin)
        : m_keyboard(keyboard), m_plugin(plugin)
    {
    }
    void onKey(uint8_t keycode, bool pressed) override
    {
        if (pressed)
            m_keyboard.keyDown(keycode);
        else
            m_keyboard.keyUp(keycode);
    }
    // Offered to the editor as a host offers keys: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y take back and
    // do again its edits even while the pointer is outside the window.
    bool onShortcut(char letter, bool shift) override
    {
        const float modifiers = static_cast<float>(kControlModifier | (shift ? kShiftModifier : 0));
        return m_plugin.dispatch(vst24::PluginRequest::EditKeyDown, letter, 0, nullptr, modifiers) != 0;
    }
    void onFocusLost() override { m_keyboard.releaseAll(); }
    void onCloseRequested() override { closeRequested = true; }
    bool closeRequested = false;

private:
    // The modifier bits of the editor's key codes: Shift, and Control as the kit reports it.
    static constexpr int kShiftModifier = 1 << 0;
    static constexpr int kControlModifier = 1 << 2;
    ComputerKeyboard& m_keyboard;
    vst24::HostedPlugin& m_plugin;
};

std::string currentTitle(vst24::HostedPlugin& plugin)
{
    const std::string name = plugin.programName();
    return name.empty() ? std::string("Orvo") : name + " - Orvo";
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!parseOptions(options, std::vector<std::string>(argv + 1, argv + argc), error))
        return fail(error);
    if (options.help)
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.listDevices)
    {
        AudioOutput::listDevices(stdout);
        MidiPorts::listPorts(stdout);
        return 0;
    }
    // The instrument writes its log lines to the standard output; they are dropped unless
    // --verbose asks for them. orvo's own messages go to the standard error.
    if (!options.verbose)
    {
        std::fflush(stdout);
        const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nothing >= 0)
        {
            dup2(nothing, STDOUT_FILENO);
            close(nothing);
        }
    }
    struct sigaction action
    {
    };
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Before anything plays or opens: a second orvo on the same state ends here.
    StateKeeper state(options.statePath.empty() ? stateFilePath() : options.statePath);
    if (!state.lock(error))
        return fail(error);

    // A Scala tuning goes to the instrument as a tuning dump; a bad file stops before anything
    // starts.
    std::vector<uint8_t> tuningDump;
    if (!options.sclPath.empty() || !options.kbmPath.empty())
    {
        zulib::Tuning tuning;
        std::string description;
        if (!zulib::loadScalaFiles(options.sclPath, options.kbmPath, tuning, description, error))
            return fail(error);
        tuningDump.resize(zulib::mts::kBulkDumpSize);
        zulib::mts::writeBulkDump(tuning, zulib::mts::kAllDevices, 0, tuningDump.data());
        if (options.noAudio)
            say("--no-audio: the tuning \"" + description + "\" is not sent, nothing plays");
        else
            say("playing in " + description);
    }

    const std::string pluginPath =
        options.pluginPath.empty() ? vst24::besideProgram("Orvo.so") : options.pluginPath;
    LiveHost host;
    vst24::LoadedInstrument instrument;
    if (!vst24::loadInstrument(pluginPath, "orvo", instrument, error, &host))
        return fail(error);
    if (!state.restore(*instrument.plugin))
    {
        instrument.reset(); // the refused state may have been applied in part
        if (!vst24::loadInstrument(pluginPath, "orvo", instrument, error, &host))
            return fail(error);
    }
    vst24::HostedPlugin& plugin = *instrument.plugin;
    // Orvo keeps its tuning as a tuning dump after the bank in its state, read with every key
    // unmapped first, so the state carries keys a mapping leaves out, which a dump sent as MIDI
    // cannot. An instrument that refuses the longer state gets the dump as MIDI instead.
    bool tuningInState = false;
    if (!tuningDump.empty())
    {
        std::vector<uint8_t> chunk = plugin.getChunk(false);
        chunk.insert(chunk.end(), tuningDump.begin(), tuningDump.end());
        tuningInState = plugin.setChunk(chunk, false);
    }

    bool audioRunning = false;
    FrameClock clock;
    MessageRing& keyboardRing = host.addInput();
    ComputerKeyboard keyboard(
        [&](uint8_t status, uint8_t note, uint8_t velocity)
        {
            // Without sound nobody takes the notes out of the ring.
            if (!audioRunning)
                return;
            const uint8_t message[] = {status, note, velocity};
            keyboardRing.push(message, sizeof message, clock.dueNow());
        });

    AudioOutput audio;
    MidiPorts midi;
    if (!options.noAudio)
    {
        if (!audio.open(options.audioDevice, options.sampleRate, options.bufferFrames, error))
            return fail(error);
        plugin.start(static_cast<float>(audio.sampleRate()), static_cast<int32_t>(audio.bufferFrames()));
        if (!tuningDump.empty() && !tuningInState)
        {
            // Queued before the audio runs, so the first block plays in the tuning.
            vst24::HostMidiEvent event;
            event.sysex = tuningDump;
            plugin.sendEvents({event});
        }
        host.attach(&plugin, static_cast<float>(audio.sampleRate()),
                    static_cast<int32_t>(audio.bufferFrames()));
        clock.start(audio.sampleRate(), audio.bufferFrames());
        std::vector<std::string> notes;
        const RtMidi::Api midiApi =
            audio.api() == RtAudio::UNIX_JACK ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
        if (!midi.open(
                midiApi, options.midiPorts, host, clock,
                [&audio](const std::string& source, std::string& why)
                { return audio.connectMidiFrom(source, why); },
                notes, error))
            say(error + "; playing without MIDI");
        for (const std::string& note : notes)
            say(note);
        if (!audio.start(host, clock, error))
            return fail(error);
        audioRunning = true;
        say("playing through " + audio.deviceName() + " at " + std::to_string(audio.sampleRate()) + " Hz, " +
            std::to_string(audio.bufferFrames()) + " frames per block");
    }

    std::unique_ptr<HostWindow> window;
    bool editorOpen = false;
    if (!options.headless)
    {
        int32_t width = 0;
        int32_t height = 0;
        if (!plugin.editorSize(width, height))
            return fail("the instrument in " + pluginPath + " has no editor; --headless plays without one");
        window = HostWindow::create(width, height, error);
        if (!window)
            return fail(error);
        host.setWindowResizer([&window](int32_t w, int32_t h) { return window->resize(w, h); });
        editorOpen = plugin.openEditor(reinterpret_cast<void*>(static_cast<uintptr_t>(window->id())));
        if (!editorOpen)
            return fail("the instrument's editor did not open");
        // The editor may have settled on another size while opening (the saved one).
        if (plugin.editorSize(width, height))
            window->resize(width, height);
        window->setTitle(currentTitle(plugin));
        window->show();
    }

    WindowEvents windowEvents(keyboard, plugin);
    std::string title;
    auto lastTitleCheck = std::chrono::steady_clock::now();
    auto lastSave = std::chrono::steady_clock::now();
    int exitCode = 0;
    while (g_stopSignal == 0)
    {
        if (window)
        {
            window->processEvents(windowEvents);
            if (windowEvents.closeRequested)
                break;
            if (!window->isAlive())
            {
                say("the connection to the X display broke");
                exitCode = 1;
                break;
            }
            plugin.idleEditor();
            const auto now = std::chrono::steady_clock::now();
            if (host.takeDisplayChanged() || now - lastTitleCheck >= kTitlePeriod)
            {
                lastTitleCheck = now;
                const std::string wanted = currentTitle(plugin);
                if (wanted != title)
                {
                    title = wanted;
                    window->setTitle(title);
                }
            }
        }
        midi.sendOutput(host);
        if (audioRunning && audio.takeFailure(error))
        {
            audioRunning = false;
            midi.close(); // nothing would play what comes in any more
            if (!window)
            {
                say(error);
                exitCode = 1;
                break;
            }
            say(error + "; the window stays open without sound");
        }
        if (const uint32_t dropped = host.takeDropped())
            say(std::to_string(dropped) +
                " MIDI messages were lost (they came faster than they could be played)");
        if (std::chrono::steady_clock::now() - lastSave >= kSavePeriod)
        {
            state.save(plugin);
            lastSave = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(kLoopPeriod);
    }

    // Audio first, so nothing renders while the rest goes away.
    audio.stop();
    midi.close();
    if (audioRunning)
        plugin.suspend();
    if (editorOpen)
        plugin.closeEditor();
    const bool handed = state.save(plugin);
    window.reset();
    instrument.reset();
    const bool saved = handed && state.finish();
    if (g_stopSignal != 0)
        say(std::string(g_stopSignal == SIGINT ? "interrupted" : "terminated") +
            (saved ? "; state saved" : "; the state was not saved"));
    return exitCode;
}
