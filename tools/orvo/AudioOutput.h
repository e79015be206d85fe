#pragma once
// The audio output (JACK, ALSA or PulseAudio): finds the device the user named (or the default
// one), opens a float stream whose callback renders through the live host, and notices when the
// device goes away. ALSA and PulseAudio play through RtAudio; JACK is spoken to directly
// (JackAudio), so its MIDI input belongs to the same client as the sound. Every RtAudio call is
// made here; its exceptions end here.

#include <RtAudio.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvo
{

class FrameClock;
class JackAudio;
class LiveHost;

class AudioOutput
{
public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Finds the device (see --audio) and opens the stream. rate 0 takes the device's own.
    // False and a message in error when no device fits or the stream cannot open.
    bool open(const std::string& device, unsigned rate, unsigned bufferFrames, std::string& error);
    // After open: the stream's rate, block size, system and device name.
    unsigned sampleRate() const { return m_rate; }
    unsigned bufferFrames() const { return m_bufferFrames; }
    RtAudio::Api api() const;
    const std::string& deviceName() const { return m_deviceName; }

    // With JACK, after open: connects a MIDI source port (its full name) to orvo's MIDI input.
    bool connectMidiFrom(const std::string& source, std::string& error);

    // Starts rendering through host, each block placed on clock's time line (both must outlive
    // the stream; with JACK, host gets an input ring for the JACK MIDI).
    bool start(LiveHost& host, FrameClock& clock, std::string& error);
    // Stops and closes the stream; nothing renders afterwards.
    void stop();
    bool isRunning() const { return m_running; }
    // True once when the device failed or vanished (the stream is then stopped); why in message.
    bool takeFailure(std::string& message);

    static void listDevices(std::FILE* out);

private:
    static int callback(void* output, void* input, unsigned frames, double time, RtAudioStreamStatus status,
                        void* user);
    static void errorCallback(RtAudioError::Type type, const std::string& text);
    void noteFailure(const std::string& text);

    std::unique_ptr<RtAudio> m_audio;
    std::unique_ptr<JackAudio> m_jack;
    LiveHost* m_host = nullptr;
    FrameClock* m_clock = nullptr;
    unsigned m_rate = 0;
    unsigned m_bufferFrames = 0;
    unsigned m_channels = 2;
    std::string m_deviceName;
    std::vector<float> m_scratch; // the second side of a mono device
    bool m_running = false;
    std::atomic<uint64_t> m_blocks{0};
    uint64_t m_lastBlocks = 0;
    unsigned m_quietChecks = 0;

    std::mutex m_failureLock;
    std::string m_failure;
    bool m_failed = false;
};

} // namespace orvo
