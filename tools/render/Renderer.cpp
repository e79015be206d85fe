/*
 * Drives a hosted plug-in through a timeline block by block. For each block it gathers the
 * timeline events that fall inside it, sends them with their offsets, zeroes and renders the
 * output buffers, tracks the peak, and passes left and right to the sink before reporting
 * progress. The timeline must be in playing order, because a single cursor walks it once.
 */
#include "Renderer.h"

#include <algorithm>
#include <cmath>

namespace render
{

bool renderTimeline(vst24::HostedPlugin& plugin, const Timeline& timeline, const RenderSettings& settings,
                    const BlockSink& sink, const ProgressListener& progress, RenderResult& result)
{
    const int32_t blockSize = std::max(settings.blockSize, 1);
    const int64_t tailFrames = std::llround(std::max(settings.tailSeconds, 0.0) * plugin.sampleRate());
    // Example: with the last event at frame 44099 and a 2 s tail at 44100 Hz, the total is 44100 +
    // 88200 = 132300 frames. At 512 frames a block that makes 258 full blocks and a last block of
    // 204 frames.
    const int64_t total = (timeline.empty() ? 0 : lastFrame(timeline) + 1) + tailFrames;

    // Every output the plug-in declares gets a buffer; the first two are the stereo pair, a mono
    // plug-in's single output feeds both sides.
    const int32_t outputCount = std::max(plugin.effect()->numOutputs, 1);
    std::vector<std::vector<float>> buffers(static_cast<size_t>(outputCount),
                                            std::vector<float>(static_cast<size_t>(blockSize)));
    std::vector<float*> outputs;
    for (std::vector<float>& buffer : buffers)
        outputs.push_back(buffer.data());
    const float* left = outputs[0];
    const float* right = outputCount > 1 ? outputs[1] : outputs[0];

    std::vector<vst24::HostMidiEvent> blockEvents;
    size_t next = 0;
    result = RenderResult();
    for (int64_t start = 0; start < total; start += blockSize)
    {
        const int32_t frames = static_cast<int32_t>(std::min<int64_t>(blockSize, total - start));
        blockEvents.clear();
        while (next < timeline.size() && timeline[next].frame < start + frames)
        {
            const TimedEvent& event = timeline[next++];
            vst24::HostMidiEvent hostEvent;
            // This is the offset inside the block: an event at frame 1000 in the block that starts
            // at 512 goes out at 488. The offset is clamped at 0.
            hostEvent.deltaFrames = static_cast<int32_t>(std::max<int64_t>(event.frame - start, 0));
            hostEvent.status = event.status;
            hostEvent.data1 = event.data1;
            hostEvent.data2 = event.data2;
            hostEvent.sysex = event.sysex;
            blockEvents.push_back(std::move(hostEvent));
        }
        if (!blockEvents.empty())
            plugin.sendEvents(blockEvents);
        // The buffers are cleared before each call, so any output the plug-in leaves unwritten
        // holds silence rather than the previous block.
        for (std::vector<float>& buffer : buffers)
            std::fill(buffer.begin(), buffer.end(), 0.0f);
        plugin.process(outputs.data(), frames);
        for (int32_t i = 0; i < frames; ++i)
            result.peak = std::max({result.peak, std::fabs(left[i]), std::fabs(right[i])});
        if (!sink(left, right, frames))
            return false;
        result.frames += frames;
        if (progress)
            progress(result.frames, total);
    }
    return true;
}

} // namespace render
