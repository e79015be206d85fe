// Feeds arbitrary 88-byte blocks to the single decoder: as they come and with a correct
// checksum, so the decoder's later checks are reached too. Whatever decodes must encode to
// valid SysEx data that decodes again to the same single (out-of-range fields come back
// clamped, and then stay put; a name the block pads with spaces comes back without them).

#include "zulib/patch/Single.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

bool inRange(int32_t value, int32_t max)
{
    return value >= 0 && value <= max;
}

// Whether every field lies in the range the encoder keeps it in.
bool inDocumentedRanges(const zulib::Single& s)
{
    for (char c : s.name)
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    bool ok = inRange(s.volume, 99) && inRange(s.polyMode, 2) && inRange(s.source2or4, 1) &&
              inRange(s.ampModS1S2, 2) && inRange(s.ampModS3S4, 2) && inRange(s.pressureToFreq, 100) &&
              inRange(s.vibratoDepth, 100) && inRange(s.pressureToVibrato, 100) &&
              inRange(s.pitchBendDepth, 12) && inRange(s.lfoSpeed, 100) && inRange(s.lfoShape, 3) &&
              inRange(s.keyScaleCurve, 7) && inRange(s.vibWheelMode, 1) && inRange(s.autoBendDepth, 100) &&
              inRange(s.autoBendTime, 100) && inRange(s.velToDepth, 100) &&
              inRange(s.autoBendKeyScaleToTime, 100);
    for (const zulib::SingleSource& src : s.sources)
        ok = ok && inRange(src.fine, 100) && inRange(src.coarse, 127) && inRange(src.velCurve, 7) &&
             inRange(src.envLevel, 100) && inRange(src.envDelay, 100) && inRange(src.envAttack, 100) &&
             inRange(src.envDecay, 100) && inRange(src.envSustain, 100) && inRange(src.envRelease, 100) &&
             inRange(src.levelModVel, 100) && inRange(src.levelModPressure, 100) &&
             inRange(src.levelModKeyScale, 100) && inRange(src.timeModVel, 100) &&
             inRange(src.timeModKeyScale, 100) && inRange(src.freqKeyScaleToFreq, 100);
    return ok;
}

// The block pads names with spaces, so trailing spaces of a name do not survive a round trip.
zulib::Single withoutTrailingNameSpaces(zulib::Single s)
{
    for (size_t i = zulib::SingleNameLength; i-- > 0 && (s.name[i] == ' ' || s.name[i] == 0);)
        s.name[i] = 0;
    return s;
}

void check(const uint8_t* block)
{
    zulib::Single decoded;
    if (!zulib::readSingle(decoded, block))
        return;

    std::array<uint8_t, zulib::SingleBlockSize> written{};
    zulib::writeSingle(written.data(), decoded);
    for (uint8_t byte : written)
        if (byte > 0x7F)
            std::abort();

    zulib::Single again;
    if (!zulib::readSingle(again, written.data()))
        std::abort();
    if (inDocumentedRanges(decoded) && !(again == withoutTrailingNameSpaces(decoded)))
        std::abort();

    std::array<uint8_t, zulib::SingleBlockSize> rewritten{};
    zulib::writeSingle(rewritten.data(), again);
    if (rewritten != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < zulib::SingleBlockSize)
        return 0;

    // Exactly 88 bytes on the heap, so a read past the block is caught.
    auto* block = static_cast<uint8_t*>(std::malloc(zulib::SingleBlockSize));
    std::memcpy(block, data, zulib::SingleBlockSize);
    check(block);
    block[zulib::SingleBlockSize - 1] = zulib::checksum(block, zulib::SingleBlockSize - 1);
    check(block);
    std::free(block);
    return 0;
}
