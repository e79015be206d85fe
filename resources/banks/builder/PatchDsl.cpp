/*
 * Turns a design-form patch into the stored single record. `toSource` converts one source and
 * `toSingle` the patch-wide fields, then runs `toSource` over all four sources. Every value is
 * clamped to its field's range, signed depths are shifted from -50..+50 to 0..100, and wave
 * numbers move from 1..256 to 0..255.
 */
#include "PatchDsl.h"

#include <algorithm>

namespace banks
{

namespace
{

// The key that the instrument's coarse setting leaves unshifted; a fixed source plays coarse - 24.
constexpr int kCoarseUnison = 84;
constexpr int kFixedCoarseOffset = 24;
constexpr int kSignedOffset = 50;

int clampTo(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

int signedField(int value)
{
    // Clamps, then shifts to the stored 0..100 scale: -12 becomes 38, and +70 clamps to +50 and
    // becomes 100.
    return clampTo(value, -kSignedOffset, kSignedOffset) + kSignedOffset;
}

int percent(int value)
{
    return clampTo(value, 0, 100);
}

zulib::SingleSource toSource(const Src& s)
{
    zulib::SingleSource out;
    out.fine = signedField(s.fine);
    // A keyed source stores its transposition against unison 84, so -12 semitones is 72; a fixed
    // source at note 69 stores 93. Out-of-range results clamp to 0..127.
    out.coarse = clampTo(s.fixed ? s.semis + kFixedCoarseOffset : s.semis + kCoarseUnison, 0, 127);
    // Wave 1 is stored as 0; a wave number of 0 clamps to 1 and is also stored as 0.
    out.wave = static_cast<uint8_t>(clampTo(s.wave, 1, 256) - 1);
    out.keyTrack = !s.fixed;
    out.vibABend = s.vibrato;
    out.pressureToFreq = s.pressurePitch;
    out.velCurve = clampTo(s.velCurve, 0, 7);
    out.envLevel = percent(s.level);
    out.envDelay = percent(s.delay);
    out.envAttack = percent(s.attack);
    out.envDecay = percent(s.decay);
    out.envSustain = percent(s.sustain);
    out.envRelease = percent(s.release);
    out.levelModVel = signedField(s.velLevel);
    out.levelModPressure = signedField(s.pressLevel);
    out.levelModKeyScale = signedField(s.ksLevel);
    out.timeModVel = signedField(s.velTime);
    out.timeModKeyScale = signedField(s.ksTime);
    out.freqKeyScaleToFreq = signedField(s.ksFreq);
    return out;
}

} // namespace

zulib::Single toSingle(const Patch& patch)
{
    zulib::Single out;
    // A name longer than the stored field is cut to its first SingleNameLength characters.
    const size_t length = std::min(patch.name.size(), zulib::SingleNameLength);
    std::copy_n(patch.name.begin(), length, out.name);
    out.volume = static_cast<uint8_t>(clampTo(patch.volume, 0, 99));
    out.polyMode = clampTo(patch.mode, 0, 2);
    out.source2or4 = patch.four ? 1 : 0;
    out.ampModS1S2 = clampTo(patch.am12, 0, 2);
    out.ampModS3S4 = clampTo(patch.am34, 0, 2);
    out.pressureToFreq = static_cast<uint8_t>(signedField(patch.pressFreq));
    out.vibratoDepth = static_cast<uint8_t>(signedField(patch.vibDepth));
    out.pressureToVibrato = static_cast<uint8_t>(signedField(patch.pressVib));
    out.pitchBendDepth = clampTo(patch.bendRange, 0, 12);
    out.lfoSpeed = static_cast<uint8_t>(percent(patch.lfoSpeed));
    out.lfoShape = clampTo(patch.lfoShape, 0, 3);
    out.keyScaleCurve = clampTo(patch.ksCurve, 0, 4);
    out.vibWheelMode = clampTo(patch.wheelSpeed, 0, 1);
    out.autoBendDepth = static_cast<uint8_t>(signedField(patch.abDepth));
    out.autoBendTime = static_cast<uint8_t>(percent(patch.abTime));
    out.velToDepth = static_cast<uint8_t>(signedField(patch.abVel));
    out.autoBendKeyScaleToTime = static_cast<uint8_t>(signedField(patch.abKsTime));
    // Sources 3 and 4 and their mute flags are written even when `four` is false.
    for (size_t i = 0; i < 4; ++i)
    {
        out.mute[i] = patch.mute[i];
        out.sources[i] = toSource(patch.src[i]);
    }
    return out;
}

} // namespace banks
