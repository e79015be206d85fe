// Builds the waveform table from the wave ROM image compiled into the program.

#include "zulib/waves/Waveforms.h"

namespace zulib::embedded
{
// Defined by the embedding source the build generates from the image.
extern const unsigned char waverom[] __asm__("waverom_bytes");
extern const unsigned long long waverom_size __asm__("waverom_length");
} // namespace zulib::embedded

namespace zulib
{

void Waveforms::loadFromMemory()
{
    loadFromMemory(embedded::waverom, static_cast<size_t>(embedded::waverom_size));
}

} // namespace zulib
