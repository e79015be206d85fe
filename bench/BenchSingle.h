#pragma once
// The single the render benchmarks play.

#include "zulib/patch/Single.h"

#include <cstdint>
#include <cstring>

namespace bench
{

// Four looping sources with every modulation live: LFO vibrato deepened by wheel and pressure,
// pressure to pitch and level, auto-bend, key scaling, velocity and an AM pair.
inline zulib::Single fourSourceSingle()
{
    zulib::Single single;
    std::strcpy(single.name, "Bench");
    single.volume = 80;
    single.polyMode = 1; // Poly 2: repeated notes stack, so any number of voices can be held
    single.source2or4 = 1;
    single.ampModS1S2 = 1;
    single.pressureToFreq = 55;
    single.vibratoDepth = 70;
    single.pressureToVibrato = 60;
    single.pitchBendDepth = 2;
    single.lfoSpeed = 40;
    single.lfoShape = 0;
    single.keyScaleCurve = 1;
    single.autoBendDepth = 60;
    single.autoBendTime = 30;
    single.velToDepth = 60;
    single.autoBendKeyScaleToTime = 40;
    const uint8_t waves[4] = {13, 32, 40, 234}; // Saw 1, Square 1, French Horn, String Loop
    for (int s = 0; s < 4; ++s)
    {
        zulib::SingleSource& source = single.sources[s];
        source.fine = 50 + s;
        source.coarse = 84;
        source.wave = waves[s];
        source.keyTrack = true;
        source.vibABend = true;
        source.pressureToFreq = true;
        source.velCurve = s;
        source.envLevel = 90;
        source.envAttack = 10;
        source.envDecay = 40;
        source.envSustain = 80;
        source.envRelease = 50;
        source.levelModVel = 70;
        source.levelModPressure = 60;
        source.levelModKeyScale = 60;
        source.timeModVel = 55;
        source.timeModKeyScale = 55;
        source.freqKeyScaleToFreq = 52;
    }
    return single;
}

} // namespace bench
