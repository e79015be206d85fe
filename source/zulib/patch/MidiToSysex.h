#pragma once
// Takes the System Exclusive events out of Standard MIDI Files, and loads a patch file that is
// either such a MIDI file or raw SysEx bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace zulib
{

class MidiToSysex
{
public:
    // Appends every SysEx event of every track, each as 0xF0 followed by the event's bytes.
    // False without a log line when the file is not a MIDI file; false with one log line when it
    // cannot be opened or ends inside an event (the events read before it stay in the buffer).
    static bool readFile(std::vector<uint8_t>& out, const std::string& path);
};

// Empties the buffer, then fills it with the SysEx events of a MIDI file or, failing that, with
// the raw bytes of a file that starts with 0xF0. True when the buffer holds SysEx data.
bool loadSysexFile(std::vector<uint8_t>& out, const std::string& path);

} // namespace zulib
