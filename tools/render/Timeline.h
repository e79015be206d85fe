#pragma once
// What orvo-render plays: MIDI messages at absolute frame positions of the output.

#include <cstdint>
#include <vector>

namespace render
{

struct TimedEvent
{
    int64_t frame = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    std::vector<uint8_t> sysex; // non-empty: a whole F0..F7 message
};

// Events in playing order: by frame, equal frames in the order they were added.
using Timeline = std::vector<TimedEvent>;

void sortTimeline(Timeline& timeline);

// The frame of the last event, 0 for an empty timeline.
int64_t lastFrame(const Timeline& timeline);

} // namespace render
