#pragma once
// The engine-wide control state every voice reads while it renders: the MIDI controllers as the
// engine received them and the pitch offsets computed once per sample for all voices.

#include <cstdint>

namespace zulib
{

struct ControlValues
{
    float modWheel = 0;  // 0..1, CC 1 / 127
    float pitchBend = 0; // -1..+1
    float pressure = 0;  // 0..1, channel pressure / 127
    bool sustainPedal = false;
    float panLeft = 1; // CC 10 gains
    float panRight = 1;
    float channelVolume = 1; // CC 7 / 127
    int bendRange = 12;      // semitones
    float fineTune = 0;      // semitones, RPN 1

    // Computed at the start of every sample, in semitones (lfoValue is -1..+1).
    float lfoValue = 0;
    float vibratoSemitones = 0;
    float bendSemitones = 0;
    float pressureSemitones = 0;
    // Counts every change of bendSemitones, pressureSemitones or fineTune, so a source can tell
    // in one compare that the engine-wide part of its pitch is unchanged.
    uint32_t pitchControlsVersion = 0;
    // Level taken off each source S1..S4 by channel pressure this sample, 0..1.
    float pressureLevelCut[4] = {0, 0, 0, 0};

    uint8_t rpnLsb = 127; // 127: no RPN selected
    uint8_t rpnMsb = 127;
    uint8_t bankSelect = 255; // 255: no bank select pending

    // Mix gains of S1..S4 from the two source-balance parameters.
    float sourceGains[4] = {1, 1, 1, 1};
};

} // namespace zulib
