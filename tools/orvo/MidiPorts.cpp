/*
 * Lists the JACK and ALSA MIDI inputs and opens orvo's MIDI ports through RtMidi. Under ALSA each
 * chosen source gets an Input: an RtMidiIn whose callback turns the driver's time since its
 * previous message into an arrival frame, asks the frame clock for the frame it is due at, and
 * pushes it into a ring of the live host. Under JACK the sources are only handed to the connector.
 * sendOutput drains the host's output into the virtual output port; close stops the callbacks
 * before any port closes.
 */
#include "MidiPorts.h"

#include "EventTiming.h"
#include "FrameClock.h"
#include "LiveHost.h"
#include "MessageRing.h"
#include "QuietProbing.h"

#include <jack/jack.h>

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace orvo
{
namespace
{
constexpr const char* kInputClient = "Orvo MIDI in";
constexpr const char* kOutputClient = "Orvo MIDI out";
// How much earlier than the moment it reached orvo a message may be placed, following the
// driver's stamps: the input thread's usual wake-up delays, not more.
constexpr double kLongestInputDelay = 0.010;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// RtMidi reports warnings through this instead of standard error; errors still throw.
void quietErrors(RtMidiError::Type, const std::string&, void*) {}

bool jackServerRuns()
{
    jack_status_t status{};
    // JackNoStartServer keeps the probe from starting a JACK server; a failed open is taken as no
    // server running.
    jack_client_t* client = jack_client_open("Orvo probe", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    jack_client_close(client);
    return true;
}

// Any exception ends the listing early, returning the names collected so far, possibly none.
std::vector<std::string> inputNames(RtMidi::Api api)
{
    std::vector<std::string> names;
    try
    {
        RtMidiIn probe(api, "Orvo probe");
        probe.setErrorCallback(&quietErrors);
        for (unsigned i = 0; i < probe.getPortCount(); ++i)
            names.push_back(probe.getPortName(i));
    }
    catch (const std::exception&)
    {
    }
    return names;
}
} // namespace

// Kept on the heap so the pointer handed to RtMidi as the callback's user data stays put while
// m_inputs grows.
struct MidiPorts::Input
{
    std::unique_ptr<RtMidiIn> port;
    MessageRing* ring = nullptr;
    FrameClock* clock = nullptr;
    ArrivalFrames arrivals{0};
};

MidiPorts::MidiPorts() = default;

MidiPorts::~MidiPorts()
{
    close();
}

void MidiPorts::listPorts(std::FILE* out)
{
    QuietProbing quiet;
    for (const auto& [api, name] :
         {std::pair{RtMidi::UNIX_JACK, "jack"}, std::pair{RtMidi::LINUX_ALSA, "alsa"}})
    {
        // RtMidi's JACK side complains when no server runs, its ALSA side when the machine has
        // no sequencer: ask first.
        const bool present =
            api == RtMidi::UNIX_JACK ? jackServerRuns() : access("/dev/snd/seq", R_OK | W_OK) == 0;
        const std::vector<std::string> names = present ? inputNames(api) : std::vector<std::string>();
        std::fprintf(out, "MIDI inputs (%s):%s\n", name, names.empty() ? " none" : "");
        for (size_t i = 0; i < names.size(); ++i)
            std::fprintf(out, "  %zu  %s\n", i, names[i].c_str());
    }
}

void MidiPorts::received(double sinceLast, std::vector<unsigned char>* message, void* user)
{
    if (message == nullptr || message->empty())
        return;
    auto* input = static_cast<Input*>(user);
    const uint32_t arrival = input->arrivals.next(input->clock->now(), sinceLast, input->clock->rate());
    // The push result is not checked: a message that does not fit is counted by the ring as
    // dropped and lost.
    input->ring->push(message->data(), message->size(), input->clock->dueAt(arrival));
}

bool MidiPorts::open(RtMidi::Api api, const std::vector<std::string>& wanted, LiveHost& host,
                     FrameClock& clock, const JackConnector& connect, std::vector<std::string>& notes,
                     std::string& error)
{
    // Reopening first closes the previous ports, so the previous callbacks stop before new ones
    // start.
    close();
    const auto longestDelay = static_cast<uint32_t>(kLongestInputDelay * clock.rate());
    // Each input takes a new ring from the host and sets its callback before the port opens, so
    // the first message already has a ring and a clock; sourcePort -1 opens a virtual port instead
    // of connecting one.
    auto openInput = [&](int sourcePort, const std::string& portName)
    {
        auto input = std::make_unique<Input>();
        input->port = std::make_unique<RtMidiIn>(api, kInputClient);
        input->port->setErrorCallback(&quietErrors);
        input->port->ignoreTypes(false, true, true); // SysEx in; clock and active sensing out
        input->ring = &host.addInput();
        input->clock = &clock;
        input->arrivals = ArrivalFrames(longestDelay);
        input->port->setCallback(&MidiPorts::received, input.get());
        if (sourcePort < 0)
            input->port->openVirtualPort(portName);
        else
            input->port->openPort(static_cast<unsigned>(sourcePort), portName);
        m_inputs.push_back(std::move(input));
    };
    const bool jack = api == RtMidi::UNIX_JACK;
    try
    {
        // The list is taken before our own ports exist, so they never connect to themselves.
        const std::vector<std::string> sources = inputNames(api);
        // Only ALSA gets orvo's own input port here; with JACK that port belongs to the audio
        // client.
        if (!jack)
            openInput(-1, "Orvo");
        m_output = std::make_unique<RtMidiOut>(api, kOutputClient);
        m_output->setErrorCallback(&quietErrors);
        m_output->openVirtualPort("Orvo out");

        // "none" anywhere in the list skips every source, whatever else is asked for.
        const bool none = std::find(wanted.begin(), wanted.end(), "none") != wanted.end();
        for (size_t i = 0; i < sources.size() && !none; ++i)
        {
            const std::string& name = sources[i];
            // A source is chosen by its index as text or by a case-insensitive part of its name:
            // "usb" picks "USB MIDI 1" and so does "0" when it is first.
            bool chosen = wanted.empty();
            for (const std::string& want : wanted)
                chosen =
                    chosen || want == std::to_string(i) || lower(name).find(lower(want)) != std::string::npos;
            // Our own ports and the probe of another orvo are not sources to play from.
            if (!chosen || name.find("Orvo") != std::string::npos)
                continue;
            // With JACK a source is only connected to the audio client's input, and a failure or a
            // missing connector is only a note.
            if (jack)
            {
                std::string why;
                if (connect && connect(name, why))
                    notes.push_back("MIDI input: " + name);
                else
                    notes.push_back("cannot connect the MIDI input " + name + ": " + why);
                continue;
            }
            try
            {
                openInput(static_cast<int>(i), "from " + name);
                notes.push_back("MIDI input: " + name);
            }
            catch (const std::exception& problem)
            {
                notes.push_back("cannot connect the MIDI input " + name + ": " + problem.what());
            }
        }
        // A name matched only by orvo's own ports still counts as found, so it gives no note.
        for (const std::string& want : wanted)
        {
            bool found = want == "none";
            for (size_t i = 0; i < sources.size(); ++i)
                found = found || want == std::to_string(i) ||
                        lower(sources[i]).find(lower(want)) != std::string::npos;
            if (!found)
                notes.push_back("no MIDI input matches \"" + want + "\" (see --list-devices)");
        }
    }
    catch (const std::exception& problem)
    {
        // Only failures outside the per-port handling reach here, such as the output port or
        // orvo's own ALSA input failing to open; close then undoes whatever did open.
        error = std::string("cannot open orvo's MIDI ports: ") + problem.what();
        close();
        return false;
    }
    return true;
}

void MidiPorts::sendOutput(LiveHost& host)
{
    // The host's output is taken even without an output port, so it does not pile up; send
    // failures are ignored.
    host.takeOutput(
        [&](const uint8_t* bytes, size_t size)
        {
            if (!m_output)
                return;
            try
            {
                m_output->sendMessage(bytes, size);
            }
            catch (const std::exception&)
            {
            }
        });
}

void MidiPorts::close()
{
    for (const std::unique_ptr<Input>& input : m_inputs)
    {
        try
        {
            // The callback is cancelled before the port closes, so none runs into an Input that
            // clear() is about to destroy.
            input->port->cancelCallback();
            input->port->closePort();
        }
        catch (const std::exception&)
        {
        }
    }
    m_inputs.clear();
    m_output.reset();
}

} // namespace orvo
