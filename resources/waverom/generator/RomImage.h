#pragma once
// Assembles the wave ROM image: the sampled regions in cue order, the 204 cyclic regions and the
// RIFF WAVE container with its cue points and labels.

#include <cstdint>
#include <string>
#include <vector>

namespace waverom
{

constexpr uint32_t kImageRate = 50000;
constexpr size_t kDataSamples = 524288;
constexpr size_t kSampledSamples = 393216;
constexpr size_t kCyclicRegionLength = 640;

struct Cue
{
    uint32_t position;
    std::string label;
};

struct RomContent
{
    std::vector<uint8_t> samples; // unsigned 8-bit, kDataSamples of them
    std::vector<Cue> cues;        // ids 1.. in order
};

// Synthesizes every region; deterministic.
RomContent buildRomContent();

// The RIFF WAVE bytes of the content: fmt, data, cue, LIST/adtl (labl and empty note per cue) and
// a trailing metadata chunk.
std::vector<uint8_t> riffImage(const RomContent& content);

} // namespace waverom
