/*
 * Converts between a single's block of 7-bit bytes and the Single structure, and reads the header
 * of a multi block. readSingle checks the checksum first, then unpacks the packed common bytes and
 * the per-source bytes, which lie in runs of four, one per source. writeSingle mirrors that
 * layout, clamps each field into its byte range and stores the checksum last. The name helpers
 * give the per-character and display views used by the parameter code and by writeSingle.
 */
#include "zulib/patch/Single.h"

#include "base/log.h"

#include <algorithm>
#include <cstring>

namespace zulib
{

namespace
{

// Byte offsets of the single block. From byte 23 on every quantity occupies four consecutive
// bytes, one per source, S1 first.
constexpr size_t kNameOffset = 0;
constexpr size_t kVolume = 10;
// Byte 11 packs poly mode in bits 0-1, the 2/4 source switch in bit 2, AM S1/S2 in bits 3-4 and AM
// S3/S4 in bits 5-6.
constexpr size_t kPolyAndAmpMod = 11;
constexpr size_t kPressureToFreq = 12;
constexpr size_t kVibratoDepth = 13;
constexpr size_t kPressureToVibrato = 14;
constexpr size_t kPitchBendDepth = 15;
constexpr size_t kLfoSpeed = 16;
// Byte 17 packs LFO shape in bits 0-1, key scale curve in bits 2-4 and wheel mode in bits 5-6.
constexpr size_t kLfoShapeAndCurves = 17;
constexpr size_t kAutoBendDepth = 18;
constexpr size_t kAutoBendTime = 19;
constexpr size_t kVelToDepth = 20;
constexpr size_t kAutoBendKeyScaleToTime = 21;
constexpr size_t kMute = 22;
constexpr size_t kFine = 23;
constexpr size_t kCoarse = 27;
// The 8-bit wave number is split: the low seven bits are here, and bit 7 sits in bit 0 of the
// flags byte at 35 + source.
constexpr size_t kWaveLow = 31;
constexpr size_t kWaveHighAndFlags = 35;
constexpr size_t kSourceQuantities = 39; // twelve quantities x four sources up to byte 86
constexpr size_t kSingleChecksum = SingleBlockSize - 1;
constexpr size_t kMultiChecksum = MultiBlockSize - 1;

constexpr int kMaxPitchBendDepth = 12;

// The twelve per-source quantities stored from byte 39 on, in block order.
using SourceQuantity = int32_t SingleSource::*;
// Position q in this list puts the field at byte 39 + 4q + source. S1 envLevel is byte 39 and S4
// freqKeyScaleToFreq is byte 86.
constexpr SourceQuantity kSourceQuantityFields[] = {
    &SingleSource::envLevel,    &SingleSource::envDelay,         &SingleSource::envAttack,
    &SingleSource::envDecay,    &SingleSource::envSustain,       &SingleSource::envRelease,
    &SingleSource::levelModVel, &SingleSource::levelModPressure, &SingleSource::levelModKeyScale,
    &SingleSource::timeModVel,  &SingleSource::timeModKeyScale,  &SingleSource::freqKeyScaleToFreq,
};

// Copies at most ten characters (a 0 byte ends early) and drops the spaces that pad the block's
// name field up to its tenth character.
void decodeName(char (&name)[SingleNameLength + 1], const uint8_t* bytes)
{
    std::memset(name, 0, sizeof(name));
    for (size_t i = 0; i < SingleNameLength && bytes[i] != 0; ++i)
        name[i] = static_cast<char>(bytes[i]);
    // Clears trailing characters from index 9 down only while they are spaces. A name ended early
    // by a 0 keeps any spaces before that 0.
    for (size_t i = SingleNameLength; i-- > 0 && name[i] == ' ';)
        name[i] = 0;
}

// Every block byte must be a 7-bit SysEx data byte: values out of a field's range are clamped
// before they are packed, so a written block always decodes again.
uint8_t clampToByte(int32_t value, int32_t max)
{
    return static_cast<uint8_t>(std::clamp(value, 0, max));
}

// A name character the block cannot carry (above 0x7F) is written as a space.
uint8_t encodeNameChar(char c)
{
    const auto code = static_cast<uint8_t>(c);
    return code > 0x7F ? uint8_t{' '} : code;
}

} // namespace

// Starts at 0xA5, adds every byte before the checksum byte and reduces mod 128, so the result is
// itself a data byte.
uint8_t checksum(const uint8_t* bytes, size_t count)
{
    uint32_t sum = 0xA5;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum % 128);
}

bool readSingle(Single& out, const uint8_t* block)
{
    // Nothing is decoded before the checksum matches, so a block with a bad checksum leaves out
    // untouched. The later failures return false with the fields decoded so far already written.
    const uint8_t expected = checksum(block, kSingleChecksum);
    if (expected != block[kSingleChecksum])
    {
        LOG_LINE("Invalid checksum, expected " << int{expected} << " but got "
                                               << int{block[kSingleChecksum]});
        return false;
    }

    decodeName(out.name, block + kNameOffset);

    out.volume = block[kVolume];
    const uint8_t poly = block[kPolyAndAmpMod];
    // For example, byte 11 = 0x2D gives poly mode 1, source2or4 1, AM S1/S2 1 and AM S3/S4 1.
    out.polyMode = poly & 0x03;
    out.source2or4 = (poly >> 2) & 0x01;
    out.ampModS1S2 = (poly >> 3) & 0x03;
    out.ampModS3S4 = (poly >> 5) & 0x03;
    out.pressureToFreq = block[kPressureToFreq];
    out.vibratoDepth = block[kVibratoDepth];
    out.pressureToVibrato = block[kPressureToVibrato];

    // Only the low four bits hold the range, so a value of 13..15 rejects the block.
    out.pitchBendDepth = block[kPitchBendDepth] & 0x0F;
    if (out.pitchBendDepth > kMaxPitchBendDepth)
    {
        LOG_LINE("Invalid pitch bend range, valid is 0-12 but got " << out.pitchBendDepth);
        return false;
    }

    out.lfoSpeed = block[kLfoSpeed];
    const uint8_t lfo = block[kLfoShapeAndCurves];
    out.lfoShape = lfo & 0x03;
    out.keyScaleCurve = (lfo >> 2) & 0x07;
    out.vibWheelMode = (lfo >> 5) & 0x03;
    if (out.vibWheelMode > 1)
    {
        // Some stored singles carry such values; the lowest bit is what the instrument uses.
        LOG_LINE("Invalid vibrato wheel mode, needs to be 0 or 1 but got " << out.vibWheelMode);
        out.vibWheelMode &= 1;
    }

    out.autoBendDepth = block[kAutoBendDepth];
    out.autoBendTime = block[kAutoBendTime];
    out.velToDepth = block[kVelToDepth];
    out.autoBendKeyScaleToTime = block[kAutoBendKeyScaleToTime];

    const uint8_t mute = block[kMute];
    // Bits 0..3 are the S1..S4 mutes; any higher bit rejects the block.
    if (mute & 0xF0)
    {
        LOG_LINE("Invalid sources mute flags, allowed are 0000xxxx but got " << int{mute});
        return false;
    }
    for (int s = 0; s < 4; ++s)
        out.mute[s] = (mute >> s) & 1;

    for (size_t s = 0; s < 4; ++s)
    {
        SingleSource& source = out.sources[s];
        const uint8_t flags = block[kWaveHighAndFlags + s];
        source.fine = block[kFine + s];
        source.coarse = block[kCoarse + s];
        // For example, a low byte of 0x48 with flag bit 0 set gives wave 0xC8, which is 200.
        source.wave = static_cast<uint8_t>(block[kWaveLow + s] | ((flags & 0x01) << 7));
        source.keyTrack = flags & 0x02;
        source.vibABend = flags & 0x04;
        source.pressureToFreq = flags & 0x08;
        // The shift leaves bits 4..7 of the byte, so the curve reads as 0..15.
        source.velCurve = flags >> 4;
        for (size_t q = 0; q < std::size(kSourceQuantityFields); ++q)
            source.*kSourceQuantityFields[q] = block[kSourceQuantities + 4 * q + s];
    }
    return true;
}

char nameCharacter(const Single& single, size_t index)
{
    // A 0 at or before index ends the name, so later positions read as spaces: in "PIANO", index 7
    // gives ' '.
    if (index >= SingleNameLength || std::memchr(single.name, 0, index + 1) != nullptr)
        return ' ';
    return single.name[index];
}

uint8_t nameCharacterCode(const Single& single, size_t index)
{
    return encodeNameChar(nameCharacter(single, index));
}

bool writeSingle(uint8_t* block, const Single& single)
{
    // All ten name bytes are written: positions after the name's end become spaces, and so do
    // characters above 0x7F.
    for (size_t i = 0; i < SingleNameLength; ++i)
        block[kNameOffset + i] = nameCharacterCode(single, i);

    block[kVolume] = clampToByte(single.volume, 99);
    block[kPolyAndAmpMod] =
        static_cast<uint8_t>(clampToByte(single.polyMode, 2) | clampToByte(single.source2or4, 1) << 2 |
                             clampToByte(single.ampModS1S2, 2) << 3 | clampToByte(single.ampModS3S4, 2) << 5);
    block[kPressureToFreq] = clampToByte(single.pressureToFreq, 100);
    block[kVibratoDepth] = clampToByte(single.vibratoDepth, 100);
    block[kPressureToVibrato] = clampToByte(single.pressureToVibrato, 100);
    block[kPitchBendDepth] = clampToByte(single.pitchBendDepth, kMaxPitchBendDepth);
    block[kLfoSpeed] = clampToByte(single.lfoSpeed, 100);
    block[kLfoShapeAndCurves] =
        static_cast<uint8_t>(clampToByte(single.lfoShape, 3) | clampToByte(single.keyScaleCurve, 7) << 2 |
                             clampToByte(single.vibWheelMode, 1) << 5);
    block[kAutoBendDepth] = clampToByte(single.autoBendDepth, 100);
    block[kAutoBendTime] = clampToByte(single.autoBendTime, 100);
    block[kVelToDepth] = clampToByte(single.velToDepth, 100);
    block[kAutoBendKeyScaleToTime] = clampToByte(single.autoBendKeyScaleToTime, 100);

    uint8_t mute = 0;
    // Each set mute becomes bit s, S1 in bit 0, so the byte stays within 0..15, as readSingle
    // requires.
    for (int s = 0; s < 4; ++s)
        mute = static_cast<uint8_t>(mute | (single.mute[s] ? 1 << s : 0));
    block[kMute] = mute;

    for (size_t s = 0; s < 4; ++s)
    {
        const SingleSource& source = single.sources[s];
        block[kFine + s] = clampToByte(source.fine, 100);
        block[kCoarse + s] = clampToByte(source.coarse, 127);
        block[kWaveLow + s] = source.wave & 0x7F;
        // Bits 4..7 hold the velocity curve; only 0..7 keeps the byte a data byte.
        block[kWaveHighAndFlags + s] = static_cast<uint8_t>(
            (source.wave >> 7) | (source.keyTrack ? 0x02 : 0) | (source.vibABend ? 0x04 : 0) |
            (source.pressureToFreq ? 0x08 : 0) | clampToByte(source.velCurve, 7) << 4);
        for (size_t q = 0; q < std::size(kSourceQuantityFields); ++q)
            block[kSourceQuantities + 4 * q + s] = clampToByte(source.*kSourceQuantityFields[q], 100);
    }

    // Computed last because it covers every byte written above; the function has no failing path.
    block[kSingleChecksum] = checksum(block, kSingleChecksum);
    return true;
}

// Only the checksum is checked. Name and volume share the single's offsets, and sectionData is
// copied unparsed from byte 11 on.
bool readMulti(Multi& out, const uint8_t* block)
{
    const uint8_t expected = checksum(block, kMultiChecksum);
    if (expected != block[kMultiChecksum])
    {
        LOG_LINE("Invalid checksum, expected " << int{expected} << " but got " << int{block[kMultiChecksum]});
        return false;
    }
    decodeName(out.name, block + kNameOffset);
    out.volume = block[kVolume];
    std::memcpy(out.sectionData, block + 11, sizeof(out.sectionData));
    return true;
}

std::string shownName(const Single& single)
{
    // strnlen stops at the array's end even without a 0 byte. Trailing spaces are then trimmed, so
    // "PIANO  " shows "PIANO".
    std::string name(single.name, strnlen(single.name, sizeof single.name));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

} // namespace zulib
