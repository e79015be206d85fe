#pragma once
// The audio output through RtAudio (JACK, ALSA or PulseAudio): finds the device the user named
// (or the default one), opens a float stream whose callback renders through the live host, and
// notices when the device goes away. Every RtAudio call is made here; its exceptions end here.

#include <RtAudio.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvo
{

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

    // Starts rendering through host (which must outlive the stream).
    bool start(LiveHost& host, std::string& error);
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
    LiveHost* m_host = nullptr;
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
