#pragma once
// Timed MIDI events for the engine and the plug-in core, as the host adapter would queue them.

#include "zulib/engine/MidiEvent.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace testsupport
{

inline zulib::MidiEvent shortEvent(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset = 0)
{
    zulib::MidiEvent event;
    event.status = status;
    event.data1 = data1;
    event.data2 = data2;
    event.sampleOffset = offset;
    return event;
}

// A whole F0..F7 message; the three short-message bytes stay 0.
inline zulib::MidiEvent sysexEvent(std::vector<uint8_t> message, int32_t offset = 0)
{
    zulib::MidiEvent event;
    event.sysex = std::move(message);
    event.sampleOffset = offset;
    return event;
}

} // namespace testsupport
