#pragma once
// Small builders shared by the patch tests: an in-range single with every field distinct, and
// raw blocks with a correct checksum.

#include "zulib/patch/Single.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace patchtest
{

using Block = std::array<uint8_t, zulib::SingleBlockSize>;

// A single whose fields all differ from their neighbours and from the zero state, within the
// documented ranges; `seed` varies it.
inline zulib::Single sampleSingle(int seed = 0)
{
    zulib::Single s;
    const char* names[] = {"Fat Brass", "Glass Pad", "A B", "Organ 2", "Kalimba!", "Strings 10"};
    // The name field holds up to ten characters without a terminator, zero-padded.
    const char* name = names[seed % 6];
    std::memset(s.name, 0, zulib::SingleNameLength);
    std::memcpy(s.name, name, std::min<std::size_t>(std::strlen(name), zulib::SingleNameLength));
    s.volume = static_cast<uint8_t>(80 + seed % 20);
    s.polyMode = seed % 3;
    s.source2or4 = (seed + 1) % 2;
    s.ampModS1S2 = (seed + 1) % 3;
    s.ampModS3S4 = (seed + 2) % 3;
    s.pressureToFreq = static_cast<uint8_t>(40 + seed % 60);
    s.vibratoDepth = static_cast<uint8_t>(61 + seed % 39);
    s.pressureToVibrato = 12;
    s.pitchBendDepth = (seed + 7) % 13;
    s.lfoSpeed = static_cast<uint8_t>(33 + seed % 60);
    s.lfoShape = seed % 4;
    s.keyScaleCurve = (seed + 3) % 5;
    s.vibWheelMode = seed % 2;
    s.autoBendDepth = 90;
    s.autoBendTime = static_cast<uint8_t>(seed % 101);
    s.velToDepth = 7;
    s.autoBendKeyScaleToTime = 100;
    s.mute[1] = true;
    s.mute[3] = seed % 2 == 0;
    for (int i = 0; i < 4; ++i)
    {
        zulib::SingleSource& src = s.sources[i];
        src.fine = (seed * 7 + i * 13) % 101;
        src.coarse = (seed * 11 + i * 29 + 24) % 128;
        src.wave = static_cast<uint8_t>((seed * 53 + i * 67 + 200) % 256);
        src.keyTrack = (i + seed) % 2 == 0;
        src.vibABend = i != 2;
        src.pressureToFreq = i == 1 || i == 2;
        src.velCurve = (seed + i) % 8;
        int32_t* quantities[] = {&src.envLevel,    &src.envDelay,         &src.envAttack,
                                 &src.envDecay,    &src.envSustain,       &src.envRelease,
                                 &src.levelModVel, &src.levelModPressure, &src.levelModKeyScale,
                                 &src.timeModVel,  &src.timeModKeyScale,  &src.freqKeyScaleToFreq};
        for (int q = 0; q < 12; ++q)
            *quantities[q] = (seed * 5 + i * 17 + q * 9 + 1) % 101;
    }
    return s;
}

inline void fixChecksum(Block& block)
{
    block[zulib::SingleBlockSize - 1] = zulib::checksum(block.data(), zulib::SingleBlockSize - 1);
}

} // namespace patchtest
