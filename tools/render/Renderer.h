#pragma once
// Plays a timeline through a hosted plug-in block by block: the events of each block go to the
// plug-in with their frame offsets inside it, then the block is rendered and handed on.

#include "Timeline.h"
#include "platform/vst24/VstHost.h"

#include <cstdint>
#include <functional>

namespace render
{

struct RenderSettings
{
    int32_t blockSize = 512;
    double tailSeconds = 2.0; // rendered after the last event, so notes can ring out
};

// Receives each rendered block (left, right); false stops the render.
using BlockSink = std::function<bool(const float* left, const float* right, int32_t frames)>;
// Told the frames done so far and the total, after each block.
using ProgressListener = std::function<void(int64_t done, int64_t total)>;

struct RenderResult
{
    int64_t frames = 0;
    float peak = 0; // largest absolute sample value
};

// Renders from frame 0 to the last event plus the tail. False when the sink refused a block.
bool renderTimeline(vst24::HostedPlugin& plugin, const Timeline& timeline, const RenderSettings& settings,
                    const BlockSink& sink, const ProgressListener& progress, RenderResult& result);

} // namespace render
