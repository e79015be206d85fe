#pragma once
// orvo's sound on a JACK server, spoken to directly: the client "Orvo" with the output ports
// "outport 0" and "outport 1" (one for a mono device) and the MIDI input "MIDI in". Its process
// callback takes the MIDI of the cycle with each event's frame offset and renders the cycle
// through the live host, so every event plays at its own frame with no added delay and no clock
// between two clients (JACK MIDI read by another client would reach the audio a cycle later, at
// a place only the server's frame counter can tell, which a late client reads wrong). Every JACK
// call of the sound is made here.

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvo
{

class FrameClock;
class LiveHost;
class MessageRing;

class JackAudio
{
public:
    JackAudio() = default;
    ~JackAudio();
    JackAudio(const JackAudio&) = delete;
    JackAudio& operator=(const JackAudio&) = delete;

    // Opens the client with its ports, silent until start, and connects the outputs to the
    // device (a client's name) when it has inputs. rate 0 takes the server's rate; another rate
    // than the server's is refused. gone is called (on JACK's thread) when the server goes away.
    bool open(const std::string& device, unsigned rate, unsigned channels,
              std::function<void(const std::string&)> gone, std::string& error);
    unsigned sampleRate() const { return m_rate; }
    unsigned bufferFrames() const { return m_bufferFrames; }

    // Connects a source port (its full name) to the MIDI input.
    bool connectMidiFrom(const std::string& source, std::string& error);

    // Renders through host from the next cycle on: the MIDI of each cycle goes through ring
    // (the callback is its producer and consumer), each block placed by clock; blocks counts the
    // cycles. All must outlive the client.
    void start(LiveHost& host, MessageRing& ring, FrameClock& clock, std::atomic<uint64_t>& blocks);
    // Closes the client; no callback runs afterwards.
    void close();

private:
    static int process(jack_nframes_t frames, void* user);
    static void serverGone(void* user);
    void render(jack_nframes_t frames);

    jack_client_t* m_client = nullptr;
    std::vector<jack_port_t*> m_outputs;
    jack_port_t* m_midi = nullptr;
    unsigned m_rate = 0;
    unsigned m_bufferFrames = 0;
    std::vector<float> m_scratch; // the second side of a mono device
    std::function<void(const std::string&)> m_gone;
    std::atomic<bool> m_serverGone{false};

    // Set by start before m_host, which the callback reads first.
    MessageRing* m_ring = nullptr;
    FrameClock* m_clock = nullptr;
    std::atomic<uint64_t>* m_blocks = nullptr;
    std::atomic<LiveHost*> m_host{nullptr};
};

} // namespace orvo
