#include "MidiPorts.h"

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
    jack_client_t* client = jack_client_open("Orvo probe", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    jack_client_close(client);
    return true;
}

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

void MidiPorts::received(double, std::vector<unsigned char>* message, void* user)
{
    if (message == nullptr || message->empty())
        return;
    static_cast<MessageRing*>(user)->push(message->data(), message->size());
}

bool MidiPorts::open(RtMidi::Api api, const std::vector<std::string>& wanted, LiveHost& host,
                     std::vector<std::string>& notes, std::string& error)
{
    close();
    auto openInput = [&](int sourcePort, const std::string& portName)
    {
        auto port = std::make_unique<RtMidiIn>(api, kInputClient);
        port->setErrorCallback(&quietErrors);
        port->ignoreTypes(false, true, true); // SysEx in; clock and active sensing out
        MessageRing& ring = host.addInput();
        port->setCallback(&MidiPorts::received, &ring);
        if (sourcePort < 0)
            port->openVirtualPort(portName);
        else
            port->openPort(static_cast<unsigned>(sourcePort), portName);
        m_inputs.push_back({std::move(port), &ring});
    };
    try
    {
        // The list is taken before our own ports exist, so they never connect to themselves.
        const std::vector<std::string> sources = inputNames(api);
        openInput(-1, "Orvo");
        m_output = std::make_unique<RtMidiOut>(api, kOutputClient);
        m_output->setErrorCallback(&quietErrors);
        m_output->openVirtualPort("Orvo out");

        const bool none = std::find(wanted.begin(), wanted.end(), "none") != wanted.end();
        for (size_t i = 0; i < sources.size() && !none; ++i)
        {
            const std::string& name = sources[i];
            bool chosen = wanted.empty();
            for (const std::string& want : wanted)
                chosen =
                    chosen || want == std::to_string(i) || lower(name).find(lower(want)) != std::string::npos;
            // Our own ports and the probe of another orvo are not sources to play from.
            if (!chosen || name.find("Orvo") != std::string::npos)
                continue;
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
        error = std::string("cannot open orvo's MIDI ports: ") + problem.what();
        close();
        return false;
    }
    return true;
}

void MidiPorts::sendOutput(LiveHost& host)
{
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
    for (Input& input : m_inputs)
    {
        try
        {
            input.port->cancelCallback();
            input.port->closePort();
        }
        catch (const std::exception&)
        {
        }
    }
    m_inputs.clear();
    m_output.reset();
}

} // namespace orvo
