#pragma once
// The instrument's 256 waveforms, built from the wave ROM image: 204 single-cycle waveforms
// (numbers 1..204) with five band-limited cycles for their key zones, and 52 sampled waveforms
// (205..256), some of them looping.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zulib
{

constexpr int kWaveformCount = 256;
constexpr int kCyclicWaveformCount = 204;
constexpr int kKeyZoneCount = 128;

// An empty zone (null data, length 0) belongs to a waveform a damaged image left undefined; a
// player must treat it as silence and read nothing.
struct KeyZone
{
    const float* data = nullptr;
    uint32_t length = 0;
    float rootFrequency = 0; // Hz heard when the zone plays at the image's sample rate
};

struct Waveform
{
    std::array<KeyZone, kKeyZoneCount> zones{};
    // The waveform's own copy of its samples when they are not read straight from the image:
    // reversed waveforms hold the region backwards, alternating loops forward then backward.
    std::vector<float> ownSamples;
    bool loop = false;
    bool alternating = false;
    bool reverse = false; // the zones already play the region backwards
    float sampleRate = 0;
};

// "001: Sin 1st" ... "256: Piano Noise Alt", by index 0..255; an empty text (never null) for any
// other index.
const char* waveformName(int index);

class Waveforms
{
public:
    Waveforms();
    Waveforms(const Waveforms&) = delete; // zones point into the table's own storage
    Waveforms& operator=(const Waveforms&) = delete;

    // Builds the table from the compiled-in wave ROM image. Defined by the library that embeds
    // the image (orvo_waverom_image, resources/waverom), so that orvo_waves itself carries none.
    void loadFromMemory();
    // Builds the table from any image in the wave ROM layout; failures are logged, never thrown.
    // Every call starts from an empty table.
    void loadFromMemory(const uint8_t* image, size_t size);

    const Waveform& operator[](int index) const { return m_waves[static_cast<size_t>(index)]; }
    static const char* name(int index) { return waveformName(index); }

private:
    std::array<Waveform, kWaveformCount> m_waves;
    std::vector<float> m_romSamples;
    std::vector<float> m_cycleStore;
};

} // namespace zulib
