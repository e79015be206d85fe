/*
 * Builds the 256-slot waveform table from one wave ROM image: the image's mono samples are kept in
 * the object and cut into regions between consecutive cue points. A region exactly 640 samples
 * long becomes the next single-cycle waveform: each of its five half cycles is unfolded into a
 * full cycle in the shared cycle store, and each key zone points at one of the five. Every other
 * region is named by its cue label, whose space-separated descriptors each pick a waveform slot
 * and its loop, reverse and span options. Zones hold raw pointers into the sample, cycle and
 * per-waveform buffers, so none of these may be resized after a load. A failure midway logs once
 * and returns, leaving the waveforms built so far in place.
 */
#include "zulib/waves/Waveforms.h"

#include "base/log.h"
#include "zulib/waves/WavLoader.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <string>
#include <string_view>

namespace zulib
{
namespace
{

// A cyclic region holds five half cycles of kHalfCycleLength samples, 5 × 128 = 640; a region of
// any other length is a sampled region.
constexpr uint32_t kCyclicRegionLength = 640;
constexpr uint32_t kHalfCycleLength = 128;
constexpr uint32_t kCycleLength = 256;
constexpr size_t kCyclesPerWaveform = 5;
// Sampled material is tuned to note 68, 440 Hz * 2^(-1/12).
constexpr float kSampledRootFrequency = 415.3046975799451f;

// The cycle a key zone plays: zones 0-47, 48-59, 60-71, 72-83 and 84-127.
size_t cycleOfZone(int zone)
{
    if (zone <= 47)
        return 0;
    if (zone <= 59)
        return 1;
    if (zone <= 71)
        return 2;
    if (zone <= 83)
        return 3;
    return 4;
}

// The value of the text's leading decimal digits (0 when there are none), saturating far above
// any count or waveform number so that long digit runs cannot overflow.
uint64_t leadingNumber(std::string_view text)
{
    uint64_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            break;
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), 1000000000000ull);
    }
    return value;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

Waveforms::Waveforms() = default;

void Waveforms::loadFromMemory(const uint8_t* image, size_t size)
{
    // Resetting first means a failed load leaves empty, silent zones rather than pointers into the
    // buffers cleared below.
    m_waves = {};
    m_romSamples.clear();
    m_cycleStore.clear();

    std::vector<float> samples;
    uint32_t rate = 0;
    std::vector<CuePoint> cues;
    // A rate of 0 would give every zone a root frequency of 0 and a player an infinite step.
    if (image == nullptr || !WavLoader::load(samples, rate, &cues, image, size) || rate == 0)
    {
        LOG_LINE("Failed to load Wave ROM");
        return;
    }
    // Every region runs from one cue to the next; without two cues there is no region.
    if (cues.size() < 2)
    {
        LOG_LINE("Error: Wave ROM has fewer than two cue points");
        return;
    }
    m_romSamples = std::move(samples);
    // One zero-filled block of 204 × 5 × 256 floats; cyclic waveform n owns the 1280 floats
    // starting at n × 1280.
    m_cycleStore.assign(static_cast<size_t>(kCyclicWaveformCount) * kCyclesPerWaveform * kCycleLength, 0.0f);

    const float imageRate = static_cast<float>(rate);
    const size_t sampleCount = m_romSamples.size();
    std::bitset<kWaveformCount> defined;
    int cyclic = 0;

    // Each pair of neighbouring cues bounds one region, so the last cue only ever ends a region; N
    // cues give N − 1 regions.
    for (size_t k = 0; k + 1 < cues.size(); ++k)
    {
        const uint32_t start = cues[k].position;
        const uint32_t next = cues[k + 1].position;
        // Cue positions come from the image: a region must lie inside the samples and must not
        // run backwards, or its zones would point outside the table's storage.
        if (next < start || next > sampleCount)
        {
            LOG_LINE("Error: cue point " << (k + 2) << " lies outside the wave data");
            return;
        }
        const uint32_t regionLength = next - start;

        if (regionLength == kCyclicRegionLength)
        {
            // Cyclic waveforms fill slots 0..203 in the order their regions appear; a 205th region
            // of 640 samples ends the load.
            if (cyclic >= kCyclicWaveformCount)
            {
                LOG_LINE("Error: More than " << kCyclicWaveformCount << " cyclic waveforms");
                return;
            }
            Waveform& wave = m_waves[static_cast<size_t>(cyclic)];
            const float* region = m_romSamples.data() + start;
            float* cycles =
                m_cycleStore.data() + static_cast<size_t>(cyclic) * kCyclesPerWaveform * kCycleLength;
            for (size_t b = 0; b < kCyclesPerWaveform; ++b)
            {
                float* cycle = cycles + b * kCycleLength;
                // Each cycle is its half cycle followed by the same half reversed and negated: for
                // i = 0, cycle[0] = v and cycle[255] = −v, so the second half mirrors the first
                // point for point with the opposite sign.
                for (uint32_t i = 0; i < kHalfCycleLength; ++i)
                {
                    const float value = region[b * kHalfCycleLength + i];
                    cycle[i] = value;
                    cycle[kCycleLength - 1 - i] = -value;
                }
            }
            wave.sampleRate = imageRate;
            wave.loop = true;
            wave.alternating = false;
            wave.reverse = false;
            // The root frequency is the sample rate over the cycle length, e.g. 32000 / 256 = 125
            // Hz; zone 60 plays cycle 2 and zone 100 plays cycle 4.
            for (int zone = 0; zone < kKeyZoneCount; ++zone)
                wave.zones[static_cast<size_t>(zone)] = {
                    cycles + cycleOfZone(zone) * kCycleLength, kCycleLength,
                    imageRate * (1.0f / static_cast<float>(kCycleLength))};
            defined.set(static_cast<size_t>(cyclic));
            ++cyclic;
            continue;
        }

        std::string label = cues[k].label;
        std::transform(label.begin(), label.end(), label.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Each pass reads one descriptor, up to the next single space; two spaces in a row, or a
        // leading or trailing space, give an empty descriptor, which ends the load.
        size_t from = 0;
        while (true)
        {
            const size_t space = label.find(' ', from);
            const std::string_view descriptor = std::string_view(label).substr(
                from, space == std::string::npos ? std::string::npos : space - from);
            if (descriptor.empty() || descriptor[0] != 'w')
            {
                LOG_LINE("Invalid waveform desc " << descriptor);
                return;
            }
            // The number ends at the first option letter found in the order a, r, l, not at
            // whichever letter comes first; leadingNumber then stops at any other non-digit, so
            // w205la still reads 205.
            const size_t alternatingMark = descriptor.find('a');
            const size_t reverseMark = descriptor.find('r');
            const size_t spanMark = descriptor.find('l');
            size_t numberEnd = descriptor.size();
            if (alternatingMark != std::string_view::npos)
                numberEnd = alternatingMark;
            else if (reverseMark != std::string_view::npos)
                numberEnd = reverseMark;
            else if (spanMark != std::string_view::npos)
                numberEnd = spanMark;
            // Waveform numbers are one-based: w205 gives index 204, and a missing number gives 0 −
            // 1 = −1, which the range check rejects.
            const int64_t index =
                static_cast<int64_t>(leadingNumber(descriptor.substr(1, numberEnd - 1))) - 1;
            if (index < 0 || index >= kWaveformCount)
            {
                LOG_LINE("Error: Invalid waveform " << index);
                return;
            }
            const size_t slot = static_cast<size_t>(index);
            // A second definition is only reported; the later one replaces the earlier one below.
            if (defined.test(slot))
                LOG_LINE("Error: Waveform " << index << " is defined twice!");
            defined.set(slot);

            const bool alternating = alternatingMark != std::string_view::npos;
            const bool reverse = reverseMark != std::string_view::npos;
            const bool spans = spanMark != std::string_view::npos;
            const std::string_view name = waveformName(static_cast<int>(index));

            uint32_t end = next;
            if (spans)
            {
                // At cue index k, l3 extends the region to cue k + 3; the check keeps k + count a
                // valid index.
                const uint64_t count = leadingNumber(descriptor.substr(spanMark + 1));
                if (k + count >= cues.size())
                {
                    LOG_LINE("Error: cue point index out of bounds");
                    return;
                }
                end = cues[static_cast<size_t>(k + count)].position;
                if (end < start || end > sampleCount)
                {
                    LOG_LINE("Error: cue point " << (k + count + 1) << " lies outside the wave data");
                    return;
                }
            }

            Waveform& wave = m_waves[slot];
            // Clearing the slot drops an earlier definition's own samples and options, so an empty
            // region leaves the slot silent.
            wave = Waveform{};
            uint32_t length = end - start;
            if (length == 0)
            {
                // A loop of no samples would never advance; the waveform stays silent instead.
                LOG_LINE("Error: Waveform " << index << " is empty");
            }
            else
            {
                wave.sampleRate = imageRate;
                // The name tests are case-sensitive and run against waveformName's text, not
                // against the lowercased label.
                wave.loop = alternating || spans || contains(name, "Loop") || contains(name, " Alt");
                wave.alternating = alternating;
                wave.reverse = reverse;
                const float* data = m_romSamples.data() + start;
                if (reverse)
                {
                    // The player only reads forwards, so a reversed waveform keeps its region
                    // backwards in its own storage.
                    wave.ownSamples.assign(std::make_reverse_iterator(data + length),
                                           std::make_reverse_iterator(data));
                    data = wave.ownSamples.data();
                }
                // The doubling runs forward, then backward, over the data, which may already be
                // reversed: a, b, c becomes a, b, c, c, b, a. The copy is built before ownSamples
                // is replaced, because data may point into it.
                if (alternating)
                {
                    std::vector<float> both(2 * static_cast<size_t>(length));
                    for (uint32_t i = 0; i < length; ++i)
                    {
                        both[i] = data[i];
                        both[2 * static_cast<size_t>(length) - 1 - i] = data[i];
                    }
                    wave.ownSamples = std::move(both);
                    data = wave.ownSamples.data();
                    length *= 2;
                }
                // Every key zone of a sampled waveform plays the same buffer at the fixed sampled
                // root frequency.
                for (KeyZone& zone : wave.zones)
                    zone = {data, length, kSampledRootFrequency};
            }

            // All descriptors in one label share the region's start, so w210 w211r makes two
            // waveforms from the same samples.
            if (space == std::string::npos)
                break;
            from = space + 1;
        }
    }
}

} // namespace zulib
