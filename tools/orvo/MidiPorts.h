#pragma once
// MIDI on the same system as the audio (JACK MIDI with JACK, else ALSA): orvo's own input port
// that other programs connect to, connections from the input ports the user named (or all of
// them), and the output port "Orvo out" that carries the instrument's SysEx replies. With ALSA
// each input has a ring of its own in the live host (its callback is the ring's one producer)
// and stamps every message with the frame it is due at, from RtMidi's time stamps. With JACK the
// input port belongs to the audio client (JackAudio reads it in the audio callback, with its
// frame offsets); here its sources are only connected. Every RtMidi call is made here; its
// exceptions end here.

#include <RtMidi.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvo
{

class FrameClock;
class LiveHost;
class MessageRing;

class MidiPorts
{
public:
    MidiPorts();
    ~MidiPorts();
    MidiPorts(const MidiPorts&) = delete;
    MidiPorts& operator=(const MidiPorts&) = delete;

    // Connects a JACK source port (its full name) to orvo's JACK MIDI input.
    using JackConnector = std::function<bool(const std::string& source, std::string& error)>;

    // Opens the ports before audio starts. wanted: empty for every input port, "none" for
    // only orvo's own. With JACK, connect joins the sources to the audio client's MIDI input.
    // Problems with single ports are reported in notes and skipped; false and a message in
    // error only when not even orvo's own ports can open.
    bool open(RtMidi::Api api, const std::vector<std::string>& wanted, LiveHost& host, FrameClock& clock,
              const JackConnector& connect, std::vector<std::string>& notes, std::string& error);
    // UI thread: sends what the instrument put out since the last call.
    void sendOutput(LiveHost& host);
    // Closes every port (no callback runs afterwards).
    void close();

    static void listPorts(std::FILE* out);

private:
    struct Input; // one RtMidi input with its ring and its arrival times
    static void received(double sinceLast, std::vector<unsigned char>* message, void* user);

    std::vector<std::unique_ptr<Input>> m_inputs;
    std::unique_ptr<RtMidiOut> m_output;
};

} // namespace orvo
