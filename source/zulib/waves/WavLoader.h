#pragma once
// Reads a RIFF WAVE image held in memory into one mono float signal, its sample rate and, on
// request, its cue points with their labels.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zulib
{

struct CuePoint
{
    uint32_t position = 0; // sample index into the returned mono signal
    std::string label;
};

class WavLoader
{
public:
    // cues may be null. Refuses malformed images (one log line) without reading past the end.
    static bool load(std::vector<float>& samples, uint32_t& sampleRate, std::vector<CuePoint>* cues,
                     const uint8_t* image, size_t size);
};

} // namespace zulib
