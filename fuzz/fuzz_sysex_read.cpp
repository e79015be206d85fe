// Feeds arbitrary bytes to the SysEx reader. The first byte picks the channel filter; the
// rest is the stream. Whatever singles it yields must write back as a valid dump.

#include "zulib/patch/Sysex.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const uint8_t filter = data[0];
    const std::vector<uint8_t> stream(data + 1, data + size);
    zulib::Sysex sysex;
    sysex.read(stream, filter);

    // The whole input as one message, without the scan's framing.
    zulib::Sysex direct;
    direct.readSysex(stream.data(), stream.size(), filter);

    for (const zulib::Single& single : sysex.singles)
    {
        std::vector<uint8_t> out;
        if (!zulib::Sysex::writeSingles(out, single, 0, zulib::StorageLocation::I, 0))
            std::abort();
        for (size_t i = 1; i + 1 < out.size(); ++i)
            if (out[i] > 0x7F)
                std::abort();
        zulib::Sysex back;
        if (!back.read(out, zulib::Sysex::AnyChannel) || back.singles.size() != 1)
            std::abort();
    }
    return 0;
}
