// Feeds arbitrary text to the Scala readers. The first byte picks which reader sees the rest:
// even a scale, odd a keyboard mapping. Whatever is read must build a tuning whose every mapped
// key lies within the pitch range, or be refused with a message.

#include "zulib/tuning/Scala.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    zulib::ScalaScale scale;
    zulib::KeyboardMapping mapping = zulib::KeyboardMapping::standard();
    zulib::ScalaError error;
    bool read = false;
    if (data[0] % 2 == 0)
        read = zulib::readScalaScale(text, scale, error);
    else
    {
        scale.cents = {100.0, 200.0, 300.0, 1200.0}; // a scale for the mapping to play
        read = zulib::readKeyboardMapping(text, mapping, error);
    }
    if (!read)
    {
        if (error.message.empty())
            std::abort();
        return 0;
    }
    zulib::Tuning tuning;
    if (!zulib::buildTuning(scale, mapping, "fuzz", tuning, error))
        return 0;
    for (double pitch : tuning.pitches)
        if (pitch >= 0 && (!std::isfinite(pitch) || pitch > zulib::Tuning::kHighestPitch))
            std::abort();
    return 0;
}
