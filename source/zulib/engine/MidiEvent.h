#pragma once
// One timed MIDI message. A non-empty sysex holds a whole F0..F7 message and the three bytes
// are then ignored.

#include <cstdint>
#include <vector>

namespace zulib
{

struct MidiEvent
{
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    std::vector<uint8_t> sysex;
    int32_t sampleOffset = 0; // sample within the block before which the event takes effect
};

} // namespace zulib
