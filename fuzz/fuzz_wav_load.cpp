// Feeds arbitrary bytes to the WAV reader as a wave ROM image, with and without asking for cue
// points. libFuzzer hands over an exactly sized heap copy, so any read past the image is caught.
// Whatever loads must hold no more samples than the image has bytes.

#include "zulib/waves/WavLoader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{

    std::vector<float> samples;
    uint32_t sampleRate = 0;
    std::vector<zulib::CuePoint> cues;
    if (zulib::WavLoader::load(samples, sampleRate, &cues, data, size) && samples.size() > size)
        std::abort();

    std::vector<float> samplesOnly;
    const bool loaded = zulib::WavLoader::load(samplesOnly, sampleRate, nullptr, data, size);
    if (loaded && samplesOnly.size() > size)
        std::abort();
    return 0;
}
