/*
 * Opens one audio output, trying JACK, ALSA and PulseAudio in that order, and feeds it from a
 * LiveHost on a FrameClock time line. open turns the device text into a system and a device, then
 * either hands it to JackAudio or opens an RtAudio stream whose static callback renders each
 * block. start must follow a successful open, and stop tears down whichever path was opened.
 * Device errors reach the main loop in two ways: noteFailure stores a message under a mutex, and a
 * block counter lets takeFailure notice a stream that went silent.
 */
#include "AudioOutput.h"

#include "FrameClock.h"
#include "JackAudio.h"
#include "LiveHost.h"
#include "QuietProbing.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace orvo
{
namespace
{
// The stream whose error callback may fire (RtAudio's error callback has no user pointer).
std::atomic<AudioOutput*> g_current{nullptr};

// Pairs each system with the lowercase prefix used in device text and in the listing.
struct ApiName
{
    RtAudio::Api api;
    const char* name;
};
// The order in which the default device is looked for.
constexpr ApiName kApis[] = {
    {RtAudio::UNIX_JACK, "jack"},
    {RtAudio::LINUX_ALSA, "alsa"},
    {RtAudio::LINUX_PULSE, "pulse"},
};

std::string lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool compiled(RtAudio::Api api)
{
    // Lets makeAudio skip a system this RtAudio build lacks instead of constructing it.
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

// Devices of one system that can play: (index, info). RtAudio reports problems of single
// devices by exceptions or empty entries; those devices are left out.
std::vector<std::pair<unsigned, RtAudio::DeviceInfo>> outputDevices(RtAudio& audio)
{
    std::vector<std::pair<unsigned, RtAudio::DeviceInfo>> devices;
    unsigned count = 0;
    try
    {
        // A failing count yields an empty list, so callers treat the system as having no outputs.
        count = audio.getDeviceCount();
    }
    catch (const std::exception&)
    {
        return devices;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        try
        {
            RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
            // Indexes stay RtAudio's own, so the list can have gaps where devices were skipped.
            if (info.probed && info.outputChannels > 0)
                devices.emplace_back(i, info);
        }
        catch (const std::exception&)
        {
        }
    }
    return devices;
}

std::unique_ptr<RtAudio> makeAudio(RtAudio::Api api)
{
    // Null when the system is absent or its constructor throws; warnings are silenced so probing
    // prints nothing.
    if (!compiled(api))
        return nullptr;
    try
    {
        auto audio = std::make_unique<RtAudio>(api);
        audio->showWarnings(false);
        return audio;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}
} // namespace

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput()
{
    stop();
}

RtAudio::Api AudioOutput::api() const
{
    // JACK has no RtAudio object, so it is reported by hand; UNSPECIFIED before open and after
    // stop.
    if (m_jack)
        return RtAudio::UNIX_JACK;
    return m_audio ? m_audio->getCurrentApi() : RtAudio::UNSPECIFIED;
}

bool AudioOutput::connectMidiFrom(const std::string& source, std::string& error)
{
    if (!m_jack)
    {
        error = "not playing through JACK";
        return false;
    }
    // Only JACK carries MIDI in the same client as the sound.
    return m_jack->connectMidiFrom(source, error);
}

void AudioOutput::listDevices(std::FILE* out)
{
    QuietProbing quiet;
    for (const ApiName& entry : kApis)
    {
        std::unique_ptr<RtAudio> audio = makeAudio(entry.api);
        if (!audio)
            continue;
        const auto devices = outputDevices(*audio);
        // Prints, for example, "  alsa:3  USB Audio (2 channels, default)", or " none" for a
        // system without outputs.
        std::fprintf(out, "Audio outputs (%s):%s\n", entry.name, devices.empty() ? " none" : "");
        for (const auto& [index, info] : devices)
            std::fprintf(out, "  %s:%u  %s (%u channels%s)\n", entry.name, index, info.name.c_str(),
                         info.outputChannels, info.isDefaultOutput ? ", default" : "");
    }
}

bool AudioOutput::open(const std::string& device, unsigned rate, unsigned bufferFrames, std::string& error)
{
    // "system:what", "system:" or just "what".
    std::string wantedApi;
    std::string what = device;
    const size_t colon = device.find(':');
    // A prefix counts only if it names a system: "ALSA:2" gives system "alsa" and device "2", but
    // "hw:1" stays whole and is matched as a name.
    if (colon != std::string::npos)
    {
        const std::string prefix = lower(device.substr(0, colon));
        for (const ApiName& entry : kApis)
            if (prefix == entry.name)
            {
                wantedApi = prefix;
                what = device.substr(colon + 1);
            }
    }
    QuietProbing quiet;
    for (const ApiName& entry : kApis)
    {
        // The first system with a fitting device wins; a named system excludes the others.
        if (!wantedApi.empty() && wantedApi != entry.name)
            continue;
        std::unique_ptr<RtAudio> audio = makeAudio(entry.api);
        if (!audio)
            continue;
        const auto devices = outputDevices(*audio);
        if (devices.empty())
            continue;
        const RtAudio::DeviceInfo* chosen = nullptr;
        unsigned chosenIndex = 0;
        // All digits means an exact index; otherwise a case-insensitive substring of the name, so
        // "usb" fits "USB Audio"; empty text means the flagged default.
        const bool number = !what.empty() && what.find_first_not_of("0123456789") == std::string::npos;
        for (const auto& [index, info] : devices)
        {
            const bool fits = what.empty() ? info.isDefaultOutput
                              : number     ? std::to_string(index) == what
                                           : lower(info.name).find(lower(what)) != std::string::npos;
            // The first fit in device order is kept.
            if (fits && chosen == nullptr)
            {
                chosen = &info;
                chosenIndex = index;
            }
        }
        // Only empty text falls back to the first device; a name that fits nothing moves on to the
        // next system.
        if (chosen == nullptr && what.empty())
        {
            chosen = &devices.front().second;
            chosenIndex = devices.front().first;
        }
        if (chosen == nullptr)
            continue;

        RtAudio::StreamParameters parameters;
        parameters.deviceId = chosenIndex;
        // Capped at two, so a mono device gets one channel and the callback mixes into it.
        parameters.nChannels = std::min(chosen->outputChannels, 2u);
        m_channels = parameters.nChannels;
        // A JACK open failure ends the search instead of trying ALSA or PulseAudio; JackAudio's
        // failures arrive through noteFailure.
        if (entry.api == RtAudio::UNIX_JACK)
        {
            auto jack = std::make_unique<JackAudio>();
            std::string why;
            if (!jack->open(
                    chosen->name, rate, m_channels, [this](const std::string& text) { noteFailure(text); },
                    why))
            {
                error = "cannot open the audio output " + chosen->name + " (jack): " + why;
                return false;
            }
            // The JACK server's rate and block size replace the requested ones.
            m_rate = jack->sampleRate();
            m_bufferFrames = jack->bufferFrames();
            m_deviceName = std::string(entry.name) + ":" + std::to_string(chosenIndex) + " " + chosen->name;
            m_jack = std::move(jack);
            return true;
        }
        unsigned streamRate = rate;
        if (streamRate == 0)
        {
            const std::vector<unsigned>& rates = chosen->sampleRates;
            streamRate = chosen->preferredSampleRate != 0 ? chosen->preferredSampleRate : 48000;
            if (!rates.empty() && std::find(rates.begin(), rates.end(), streamRate) == rates.end())
                streamRate = rates.back();
        }
        RtAudio::StreamOptions options;
        // Non-interleaved means the right channel starts at buffer + frames, which the callback
        // relies on.
        options.flags = RTAUDIO_NONINTERLEAVED;
        options.streamName = "Orvo";
        // Passed by address because RtAudio may change the block size.
        unsigned frames = bufferFrames;
        try
        {
            audio->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, streamRate, &frames,
                              &AudioOutput::callback, this, &options, &AudioOutput::errorCallback);
        }
        catch (const std::exception& problem)
        {
            error =
                "cannot open the audio output " + chosen->name + " (" + entry.name + "): " + problem.what();
            return false;
        }
        m_rate = audio->getStreamSampleRate();
        if (m_rate == 0)
            m_rate = streamRate;
        m_bufferFrames = frames;
        m_deviceName = std::string(entry.name) + ":" + std::to_string(chosenIndex) + " " + chosen->name;
        // Holds at least 8192 frames; the callback still clamps to this size.
        m_scratch.assign(std::max<size_t>(frames, 8192), 0.0f);
        m_audio = std::move(audio);
        return true;
    }
    if (device.empty())
        error = "no audio output found (no JACK server running and no ALSA or PulseAudio device); "
                "start JACK, name a device with --audio, or play without sound with --no-audio";
    else
        error = "no audio output matches \"" + device + "\" (see --list-devices)";
    return false;
}

bool AudioOutput::start(LiveHost& host, FrameClock& clock, std::string& error)
{
    if (m_jack)
    {
        m_host = &host;
        m_clock = &clock;
        // m_blocks is shared so the quiet check in takeFailure also watches JACK.
        m_jack->start(host, host.addInput(), clock, m_blocks);
        m_running = true;
        return true;
    }
    if (!m_audio)
    {
        error = "no audio stream is open";
        return false;
    }
    m_host = &host;
    m_clock = &clock;
    // Set before startStream so errors raised while starting reach this object; cleared again if
    // starting fails.
    g_current.store(this);
    try
    {
        m_audio->startStream();
    }
    catch (const std::exception& problem)
    {
        error = std::string("cannot start the audio output: ") + problem.what();
        g_current.store(nullptr);
        return false;
    }
    m_running = true;
    return true;
}

void AudioOutput::stop()
{
    if (m_jack)
    {
        m_jack->close();
        m_jack.reset();
        m_running = false;
        return;
    }
    if (!m_audio)
        return;
    // Exceptions are swallowed because stop runs from the destructor and from takeFailure.
    try
    {
        if (m_audio->isStreamRunning())
            m_audio->stopStream();
    }
    catch (const std::exception&)
    {
    }
    try
    {
        if (m_audio->isStreamOpen())
            m_audio->closeStream();
    }
    catch (const std::exception&)
    {
    }
    // Cleared only after the stream is closed, so errorCallback no longer reaches this object.
    g_current.store(nullptr);
    m_running = false;
    m_audio.reset();
}

bool AudioOutput::takeFailure(std::string& message)
{
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(m_failureLock);
        if (m_failed)
        {
            message = m_failure;
            failed = true;
            m_failed = false;
        }
    }
    // A stream that stopped calling back for seconds has lost its device too (a JACK server
    // that went away, an unplugged card): checked about every 20 ms from the main loop.
    if (!failed && m_running)
    {
        const uint64_t blocks = m_blocks.load();
        // Counts consecutive checks without a new block; any progress resets it. At about 20 ms
        // per check, 150 checks is roughly three seconds.
        m_quietChecks = blocks == m_lastBlocks ? m_quietChecks + 1 : 0;
        m_lastBlocks = blocks;
        if (m_quietChecks > 150)
        {
            message = "the audio output " + m_deviceName + " stopped playing";
            failed = true;
        }
    }
    // stop clears m_running and the stored failure is already taken, so a failure is reported
    // once.
    if (failed)
        stop();
    return failed;
}

void AudioOutput::noteFailure(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_failureLock);
    // Called from audio or error threads; a later message replaces one not yet taken.
    m_failure = "the audio output " + m_deviceName + " failed: " + text;
    m_failed = true;
}

void AudioOutput::errorCallback(RtAudioError::Type type, const std::string& text)
{
    // Warnings never count as failures.
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING)
        return;
    // Only the started stream is reached, since this callback gets no user pointer.
    if (AudioOutput* self = g_current.load())
        self->noteFailure(text);
}

int AudioOutput::callback(void* output, void*, unsigned frames, double, RtAudioStreamStatus, void* user)
{
    // Runs on the audio thread; start must already have set m_host and m_clock.
    auto* self = static_cast<AudioOutput*>(user);
    auto* buffer = static_cast<float*>(output);
    const auto count = static_cast<int32_t>(frames);
    // Places this block on the clock's time line before rendering.
    const uint32_t start = self->m_clock->blockStart(frames);
    if (self->m_channels >= 2)
    {
        self->m_host->render(buffer, buffer + frames, count, start);
    }
    else
    {
        // A mono device: both sides rendered, then mixed.
        const int32_t room = std::min<int32_t>(count, static_cast<int32_t>(self->m_scratch.size()));
        // Left goes into the output and right into scratch, then they are averaged: 0.4 and 0.2
        // give 0.3.
        self->m_host->render(buffer, self->m_scratch.data(), room, start);
        for (int32_t i = 0; i < room; ++i)
            buffer[i] = 0.5f * (buffer[i] + self->m_scratch[static_cast<size_t>(i)]);
        std::fill(buffer + room, buffer + count, 0.0f); // a block larger than ever announced
    }
    // Relaxed is enough because only the count's progress is read.
    self->m_blocks.fetch_add(1, std::memory_order_relaxed);
    // Zero keeps RtAudio calling back.
    return 0;
}

} // namespace orvo
