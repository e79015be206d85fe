#pragma once
// MIDI through RtMidi on the same system as the audio (JACK MIDI with JACK, else ALSA): orvo's
// own input port "Orvo" that other programs connect to, connections from the input ports the
// user named (or all of them), and the output port "Orvo out" that carries the instrument's
// SysEx replies. Each input has a ring of its own in the live host (its callback is the ring's
// one producer). Every RtMidi call is made here; its exceptions end here.

#include <RtMidi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace orvo
{

class LiveHost;
class MessageRing;

class MidiPorts
{
public:
    MidiPorts() = default;
    ~MidiPorts();
    MidiPorts(const MidiPorts&) = delete;
    MidiPorts& operator=(const MidiPorts&) = delete;

    // Opens the ports before audio starts. wanted: empty for every input port, "none" for
    // only orvo's own. Problems with single ports are reported in notes and skipped; false
    // and a message in error only when not even orvo's own ports can open.
    bool open(RtMidi::Api api, const std::vector<std::string>& wanted, LiveHost& host,
              std::vector<std::string>& notes, std::string& error);
    // UI thread: sends what the instrument put out since the last call.
    void sendOutput(LiveHost& host);
    // Closes every port (no callback runs afterwards).
    void close();

    static void listPorts(std::FILE* out);

private:
    struct Input
    {
        std::unique_ptr<RtMidiIn> port;
        MessageRing* ring = nullptr;
    };
    static void received(double time, std::vector<unsigned char>* message, void* user);

    std::vector<Input> m_inputs;
    std::unique_ptr<RtMidiOut> m_output;
};

} // namespace orvo
