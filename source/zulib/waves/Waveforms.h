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

struct KeyZone
{
    const float* data = nullptr;
    uint32_t length = 0;
    float rootFrequency = 0; // Hz heard when the zone plays at the image's sample rate
};

struct Waveform
{
    std::array<KeyZone, kKeyZoneCount> zones{};
    std::vector<float> ownSamples; // used by alternating loops only
    bool loop = false;
    bool alternating = false;
    bool reverse = false;
    float sampleRate = 0;
};

// "001: Sin 1st" ... "256: Piano Noise Alt", by index 0..255.
const char* waveformName(int index);

class Waveforms
{
public:
    Waveforms();
    Waveforms(const Waveforms&) = delete; // zones point into the table's own storage
    Waveforms& operator=(const Waveforms&) = delete;

    // Builds the table from the compiled-in wave ROM image.
    void loadFromMemory();
    // Builds the table from any image in the wave ROM layout; failures are logged, never thrown.
    void loadFromMemory(const uint8_t* image, size_t size);

    const Waveform& operator[](int index) const { return m_waves[static_cast<size_t>(index)]; }
    static const char* name(int index) { return waveformName(index); }

private:
    std::array<Waveform, kWaveformCount> m_waves;
    std::vector<float> m_romSamples;
    std::vector<float> m_cycleStore;
};

} // namespace zulib
