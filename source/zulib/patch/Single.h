#pragma once
// The patch records in the instrument's stored encoding, and the codecs of their SysEx blocks.
// A Single holds every value as the instrument stores it: signed quantities offset by 50
// (0..100 for -50..+50), volume 0..99 (shown as 1..100). Conversion to what the user sees is
// the parameter registry's business alone.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zulib
{

constexpr size_t SingleBlockSize = 88; // 87 data bytes and a checksum
constexpr size_t MultiBlockSize = 76;  // 75 data bytes and a checksum
constexpr size_t SingleNameLength = 10;

struct SingleSource
{
    int32_t fine = 0;   // 0..100, value + 50
    int32_t coarse = 0; // 0..127, a note
    uint8_t wave = 0;   // 0..255, index into the waveform table
    bool keyTrack = false;
    bool vibABend = false;       // vibrato and auto-bend act on this source
    bool pressureToFreq = false; // channel pressure acts on this source's pitch
    int32_t velCurve = 0;        // 4-bit field; 0..7 in use
    int32_t envLevel = 0;        // 0..100
    int32_t envDelay = 0;
    int32_t envAttack = 0;
    int32_t envDecay = 0;
    int32_t envSustain = 0;
    int32_t envRelease = 0;
    int32_t levelModVel = 0;        // 0..100, value + 50
    int32_t levelModPressure = 0;   // 0..100, value + 50
    int32_t levelModKeyScale = 0;   // 0..100, value + 50
    int32_t timeModVel = 0;         // 0..100, value + 50
    int32_t timeModKeyScale = 0;    // 0..100, value + 50
    int32_t freqKeyScaleToFreq = 0; // 0..100, value + 50

    bool operator==(const SingleSource&) const = default;
};

struct Single
{
    char name[SingleNameLength + 1] = {}; // zero-terminated; trailing spaces of the block removed
    uint8_t volume = 0;                   // 0..99
    int32_t polyMode = 0;                 // 0 "Poly 1", 1 "Poly 2", 2 "Solo"
    int32_t source2or4 = 0;               // 0 two sources, 1 four sources
    int32_t ampModS1S2 = 0;               // 0 off, 1 "S2>S1", 2 "S1>S2"
    int32_t ampModS3S4 = 0;               // 0 off, 1 "S4>S3", 2 "S3>S4"
    uint8_t pressureToFreq = 0;           // 0..100, value + 50
    uint8_t vibratoDepth = 0;             // 0..100, value + 50
    uint8_t pressureToVibrato = 0;        // 0..100, value + 50
    int32_t pitchBendDepth = 0;           // 0..12
    uint8_t lfoSpeed = 0;                 // 0..100
    int32_t lfoShape = 0;                 // 0 "Tri", 1 "Saw", 2 "Square", 3 "Random"
    int32_t keyScaleCurve = 0;            // 3-bit field; 0..4 in use
    int32_t vibWheelMode = 0;             // 0 "Depth", 1 "Speed"
    uint8_t autoBendDepth = 0;            // 0..100, value + 50
    uint8_t autoBendTime = 0;             // 0..100
    uint8_t velToDepth = 0;               // 0..100, value + 50
    uint8_t autoBendKeyScaleToTime = 0;   // 0..100, value + 50
    bool mute[4] = {};                    // S1..S4
    SingleSource sources[4];              // S1..S4

    // Field-wise equality: the whole record, every name byte included.
    bool operator==(const Single&) const = default;
};

struct Multi
{
    char name[SingleNameLength + 1] = {};
    int32_t volume = 0;
    uint8_t sectionData[64] = {};

    bool operator==(const Multi&) const = default;
};

// Name character index (0..9), a space at and after the name's end (its first 0).
char nameCharacter(const Single& single, size_t index);
// The same character as a block carries it: also a space for one it cannot carry (above 0x7F).
uint8_t nameCharacterCode(const Single& single, size_t index);

// (0xA5 + sum of the bytes) modulo 128.
uint8_t checksum(const uint8_t* bytes, size_t count);

// Decodes an 88-byte single block into a zero-filled Single. False (one log line) on a bad
// checksum, pitch-bend depth above 12 or mute bits 4..7 set; a vibrato wheel mode above 1 only
// warns.
bool readSingle(Single& out, const uint8_t* block);

// Encodes an 88-byte single block with its checksum. Every field is clamped into its range
// (so packed fields fit their bit widths) and name characters above 0x7F are written as spaces,
// so the block is valid SysEx and decodes again.
bool writeSingle(uint8_t* block, const Single& single);

// Decodes a 76-byte multi block. False (one log line) on a bad checksum.
bool readMulti(Multi& out, const uint8_t* block);

// The name as the editor shows it: up to its terminator, without trailing spaces.
std::string shownName(const Single& single);

} // namespace zulib
