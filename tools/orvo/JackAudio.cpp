/*
 * Runs orvo's sound as a JACK client. open registers the ports and callbacks, activates the client
 * and wires its outputs to a device. start then hands over the host, ring, clock and block
 * counter, and from the next cycle the process callback renders through the host; before that, and
 * after close, it writes silence. Each cycle copies the cycle's MIDI into the ring stamped with
 * frames, then renders the block. The shutdown callback only records that the server left, so
 * close can skip deactivating.
 */
#include "JackAudio.h"

#include "FrameClock.h"
#include "LiveHost.h"
#include "MessageRing.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace orvo
{
namespace
{
// Timing clock, MIDI time code and active sensing: nothing the instrument plays.
bool ignored(uint8_t status)
{
    return status == 0xF1 || status == 0xF8 || status == 0xFE;
}

// A client's name as a regular expression that matches only itself.
std::string literally(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}
} // namespace

JackAudio::~JackAudio()
{
    close();
}

bool JackAudio::open(const std::string& device, unsigned rate, unsigned channels,
                     std::function<void(const std::string&)> gone, std::string& error)
{
    // Closing first lets open be called again on an object that was already used.
    close();
    jack_status_t status{};
    // JackNoStartServer makes the call fail rather than launch a server.
    m_client = jack_client_open("Orvo", JackNoStartServer, &status);
    if (m_client == nullptr)
    {
        error = "no JACK server answers";
        return false;
    }
    m_rate = jack_get_sample_rate(m_client);
    m_bufferFrames = jack_get_buffer_size(m_client);
    if (rate != 0 && rate != m_rate)
    {
        error = "the JACK server runs at " + std::to_string(m_rate) + " Hz, not " + std::to_string(rate);
        close();
        return false;
    }
    m_gone = std::move(gone);
    m_serverGone.store(false);
    // The mono scratch holds one whole buffer or 8192 frames, whichever is larger; render mixes at
    // most that many frames.
    m_scratch.assign(std::max<size_t>(m_bufferFrames, 8192), 0.0f);
    for (unsigned i = 0; i < std::clamp(channels, 1u, 2u); ++i)
    {
        const std::string name = "outport " + std::to_string(i);
        jack_port_t* port =
            jack_port_register(m_client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (port != nullptr)
            m_outputs.push_back(port);
    }
    m_midi = jack_port_register(m_client, "MIDI in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // Registering fewer outputs than the clamped channel count, 1 or 2, fails the whole open.
    if (m_outputs.size() != std::clamp(channels, 1u, 2u) || m_midi == nullptr ||
        jack_set_process_callback(m_client, &JackAudio::process, this) != 0)
    {
        error = "JACK refused orvo's ports";
        close();
        return false;
    }
    jack_on_shutdown(m_client, &JackAudio::serverGone, this);
    if (jack_activate(m_client) != 0)
    {
        error = "JACK did not start orvo's client";
        close();
        return false;
    }
    // The device's inputs in their order, one per output.
    const std::string pattern = "^" + literally(device) + ":";
    // Connections are made only after activation. A device with no matching inputs leaves the
    // outputs unconnected without an error; if the device has one input and there are two outputs,
    // only the first output is connected.
    if (const char** ports =
            jack_get_ports(m_client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
    {
        for (size_t i = 0; i < m_outputs.size() && ports[i] != nullptr; ++i)
            jack_connect(m_client, jack_port_name(m_outputs[i]), ports[i]);
        jack_free(ports);
    }
    return true;
}

bool JackAudio::connectMidiFrom(const std::string& source, std::string& error)
{
    if (m_client == nullptr)
    {
        error = "orvo's JACK client is not open";
        return false;
    }
    const int result = jack_connect(m_client, source.c_str(), jack_port_name(m_midi));
    // EEXIST means the connection is already there, and that counts as success.
    if (result != 0 && result != EEXIST)
    {
        error = "JACK refused the connection";
        return false;
    }
    return true;
}

void JackAudio::start(LiveHost& host, MessageRing& ring, FrameClock& clock, std::atomic<uint64_t>& blocks)
{
    m_ring = &ring;
    m_clock = &clock;
    m_blocks = &blocks;
    // m_host is stored last with release order, so the callback, which loads it with acquire, sees
    // the ring, clock and counter pointers set.
    m_host.store(&host, std::memory_order_release);
}

void JackAudio::close()
{
    if (m_client == nullptr)
        return;
    // A client whose server went away is closed without deactivating (nothing runs it).
    if (!m_serverGone.load())
        jack_deactivate(m_client);
    jack_client_close(m_client);
    m_client = nullptr;
    m_outputs.clear();
    m_midi = nullptr;
    // Clearing the host means a reopened client stays silent until start.
    m_host.store(nullptr);
}

int JackAudio::process(jack_nframes_t frames, void* user)
{
    static_cast<JackAudio*>(user)->render(frames);
    return 0;
}

void JackAudio::render(jack_nframes_t frames)
{
    auto* left = static_cast<float*>(jack_port_get_buffer(m_outputs[0], frames));
    auto* right =
        m_outputs.size() > 1 ? static_cast<float*>(jack_port_get_buffer(m_outputs[1], frames)) : nullptr;
    LiveHost* host = m_host.load(std::memory_order_acquire);
    if (host == nullptr)
    {
        std::fill(left, left + frames, 0.0f);
        if (right != nullptr)
            std::fill(right, right + frames, 0.0f);
        return;
    }
    // This cycle's MIDI, each event at its frame in the block about to be rendered.
    const uint32_t start = m_clock->blockStart(frames);
    void* midi = jack_port_get_buffer(m_midi, frames);
    const uint32_t count = jack_midi_get_event_count(midi);
    for (uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, midi, i) != 0 || event.size == 0 || ignored(event.buffer[0]))
            continue;
        // An event's offset is clamped into the block. With frames 256, an offset of 300 is
        // stamped at start + 255.
        m_ring->push(event.buffer, event.size, start + std::min<uint32_t>(event.time, frames - 1));
    }
    const auto count32 = static_cast<int32_t>(frames);
    if (right != nullptr)
    {
        host->render(left, right, count32, start);
    }
    else
    {
        // A mono device: both sides rendered, then mixed.
        const int32_t room = std::min<int32_t>(count32, static_cast<int32_t>(m_scratch.size()));
        host->render(left, m_scratch.data(), room, start);
        for (int32_t i = 0; i < room; ++i)
            left[i] = 0.5f * (left[i] + m_scratch[static_cast<size_t>(i)]);
        std::fill(left + room, left + count32, 0.0f);
    }
    // Relaxed order is enough: the counter only counts and publishes nothing.
    m_blocks->fetch_add(1, std::memory_order_relaxed);
}

void JackAudio::serverGone(void* user)
{
    auto* self = static_cast<JackAudio*>(user);
    // Runs on JACK's thread. The flag makes close skip jack_deactivate.
    self->m_serverGone.store(true);
    if (self->m_gone)
        self->m_gone("the JACK server went away");
}

} // namespace orvo
