#pragma once
// Converts the engine's 49,920 Hz output to the host's rate with libresample: one high-quality
// handle per channel at a fixed factor. libresample is fed in fixed chunks of engine frames and
// the converted frames wait in a queue until the host asks for them, so what libresample computes
// depends only on the stream of events, never on how the host cuts its blocks.
//
// The engine renders ahead of the chunks in long runs: once a block's events are known, every
// engine frame before the first frame the next block's events could land on is rendered in one
// call, so the engine works through long runs of samples rather than a chunk at a time. Its
// output does not depend on how its frames are split into calls.
//
// Every event reaches the engine exactly once, at the engine frame of its absolute host frame:
// round((host frames delivered so far + offset) x 49,920 / host rate). The converter starts with
// a short run of silence so that the engine never has to render past the start of a block before
// the block's events are known; that run is the converter's constant latency.

#include "zulib/engine/MidiEvent.h"
#include "zulib/engine/RateConverter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zulib
{

class Resampler : public RateConverter
{
public:
    static constexpr float kInternalRate = 49920.0f;
    static constexpr int kChannels = 2;
    // Engine frames converted per step.
    static constexpr int kChunkFrames = 16;
    // The most engine frames rendered in one call; a longer block takes several.
    static constexpr int kMaxRenderFrames = 2048;

    // Renders frames engine frames into outputs[0] and outputs[1]; the events carry offsets in
    // engine frames from the first frame of this render, in ascending order. The events are
    // spent afterwards: the render may take their storage.
    using Render = std::function<void(float* const* outputs, int frames, std::vector<MidiEvent>& events)>;

    // A converter for hostRate, or null with one log line when libresample refuses the rate.
    static std::unique_ptr<Resampler> create(float hostRate, Render render);
    ~Resampler() override;
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    float internalRate() const override { return kInternalRate; }
    float hostRate() const { return m_hostRate; }
    // At exactly the internal rate the engine renders straight into the host's buffers.
    bool isBypassed() const { return m_hostRate == kInternalRate; }
    // Host frames between an event's host frame and the output frame where it takes effect.
    double latency() const { return m_leadFrames * m_factor; }

    // Fills frames host frames of outputs[0] and outputs[1] completely and returns frames.
    // Takes the block's events out of events (offsets in host frames from the first frame of
    // this call, ascending, within the block) and leaves it empty.
    int process(float* const* outputs, int frames, std::vector<MidiEvent>& events);

    // Hands over the events not yet rendered, in order, and forgets them.
    std::vector<MidiEvent> takeScheduledEvents();

private:
    struct ScheduledEvent
    {
        int64_t engineFrame = 0;
        MidiEvent event;
    };

    Resampler(float hostRate, Render render, std::array<void*, kChannels> handles);
    void step();
    // Renders at least minimum engine frames into the rendered-frames buffer, and more up to the
    // render limit (at most kMaxRenderFrames in all), with the events that fall among them.
    void renderAhead(int minimum);
    void convert(int channel, const float* input, int count);

    Render m_render;
    float m_hostRate;
    double m_factor;   // host rate / internal rate, as libresample expects it
    double m_inPerOut; // engine frames per host frame
    std::array<void*, kChannels> m_handles;
    int m_leadFrames; // silent engine frames fed before the engine's first frame

    int64_t m_hostFrames = 0;   // host frames delivered
    int64_t m_engineFrames = 0; // engine frames rendered
    int64_t m_inputFrames = 0;  // frames fed to libresample: the lead plus the engine's
    // The first engine frame an event of a later block can land on: the engine renders up to it
    // without waiting for further events.
    int64_t m_renderLimit = 0;

    std::vector<ScheduledEvent> m_scheduled; // events not yet handed to the engine, ascending
    size_t m_scheduledHead = 0;
    std::vector<MidiEvent> m_runEvents; // the events of one engine render

    std::array<std::array<float, kChunkFrames>, kChannels> m_input{};
    // Engine frames rendered and not yet fed to libresample, from m_renderedHead on.
    std::array<std::vector<float>, kChannels> m_rendered;
    size_t m_renderedHead = 0;
    std::vector<float> m_converted;                    // one call's output of libresample
    std::array<std::vector<float>, kChannels> m_queue; // converted frames not yet delivered
};

} // namespace zulib
