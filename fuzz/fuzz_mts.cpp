// Feeds arbitrary bytes to the tuning-message reader as one message (the first byte picks the
// channel and whether omni is on) and to the stored-dump reader. A tuning it leaves must hold
// pitches within range, and a dump written from it must read back equal.

#include "zulib/tuning/Mts.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void check(const zulib::Tuning& tuning)
{
    for (double pitch : tuning.pitches)
        if (pitch >= 0 && (!std::isfinite(pitch) || pitch > zulib::Tuning::kHighestPitch))
            std::abort();
    uint8_t dump[zulib::mts::kBulkDumpSize];
    zulib::mts::writeBulkDump(tuning, 0x7F, 0, dump);
    zulib::Tuning back;
    if (!zulib::mts::readStoredDump(dump, sizeof dump, back) || !(back == tuning))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int channel = data[0] & 0x0F;
    const bool omni = (data[0] & 0x10) != 0;
    zulib::Tuning tuning = zulib::Tuning::equalTemperament();
    const zulib::mts::Result result = zulib::mts::apply(data + 1, size - 1, 0, channel, omni, tuning);
    if (result.changed && !result.tuningMessage)
        std::abort();
    check(tuning);
    zulib::Tuning stored;
    if (zulib::mts::readStoredDump(data + 1, size - 1, stored))
        check(stored);
    return 0;
}
