#include "zulib/engine/Voice.h"

#include "zulib/engine/EngineTables.h"

#include <algorithm>
#include <bit>

namespace zulib
{

Voice::Voice(const Single& single, const Waveforms& waveforms, RandomSource& random, uint8_t note,
             uint8_t velocity, float rate, double keyPitch)
    : m_note(note), m_velocity(velocity), m_inverseRate(1.0f / rate)
{
    setUpAutoBend(single);

    const int candidates = single.source2or4 != 0 ? 4 : 2;
    for (int i = 0; i < candidates; ++i)
    {
        const bool amOn = (i < 2 ? single.ampModS1S2 : single.ampModS3S4) != 0;
        const bool secondOfPair = (i & 1) != 0;
        float muteGain = 1;
        if (single.mute[i])
        {
            // A muted first source of an AM pair still modulates its partner, silently.
            if (!amOn || secondOfPair)
                continue;
            muteGain = 0;
        }
        const int slot = m_sourceCount++;
        m_slotMuteGain[slot] = muteGain;
        m_slotSourceNumber[slot] = i;
        // The first source of a pair is never skipped while AM is on, so it sits in the slot
        // before its partner.
        if (secondOfPair && amOn)
            m_amPairs[m_amPairCount++] = {slot, slot - 1};
        m_sources[slot].start(single, i, note, velocity, rate, waveforms, random, keyPitch);
    }
}

void Voice::retune(double keyPitch)
{
    for (int slot = 0; slot < m_sourceCount; ++slot)
        m_sources[slot].retune(keyPitch);
}

void Voice::setUpAutoBend(const Single& single)
{
    float time = tables::lookup(tables::delayTimeTable, single.autoBendTime);
    const float ks = tables::keyScale(single.keyScaleCurve, m_note);
    time = static_cast<float>(tables::signedValue(single.autoBendKeyScaleToTime)) * ks * time * 0.01f + time;
    m_autoBendSeconds = time;
    m_inverseAutoBendSeconds = time > 0 ? 1.0f / time : 0.0f;

    float depth = tables::signedDepth(tables::signedValue(single.autoBendDepth));
    depth = static_cast<float>(tables::signedValue(single.velToDepth)) * depth *
                static_cast<float>(static_cast<int>(m_velocity) - 64) * 0.00015873015f +
            depth;
    m_autoBendSemitones = depth;
}

inline float Voice::computePitchOffset(const Single& single, float vibratoSemitones,
                                       uint32_t sampleCounter) const
{
    if (single.autoBendTime == 0)
        return vibratoSemitones;
    // The note glides from the bend depth to its pitch in 1/128-semitone steps, then vibrato
    // fades in over the next two bend times.
    const float t = static_cast<float>(sampleCounter) * m_inverseRate * m_inverseAutoBendSeconds;
    const float bend = static_cast<float>(static_cast<int>(std::clamp(1.0f - t, 0.0f, 1.0f) *
                                                           m_autoBendSemitones * 128.0f)) /
                       128.0f;
    const float fade = std::clamp((t - 1.0f) * 0.5f, 0.0f, 1.0f);
    return fade * vibratoSemitones + bend;
}

void Voice::computePitchOffsets(const Single& single, const float* vibratoSemitones, float* offsets,
                                int count) const
{
    // Time only moves forward, so once the run's first sample is two bend times past the glide
    // (vibrato faded in fully, no bend left), every sample of the run is: each offset is then the
    // vibrato itself, plus the zero bend.
    const bool settled =
        single.autoBendTime != 0 &&
        static_cast<float>(m_sampleCounter) * m_inverseRate * m_inverseAutoBendSeconds >= 3.0f;
    if (settled)
    {
        for (int n = 0; n < count; ++n)
            offsets[n] = vibratoSemitones[n] + 0.0f;
        return;
    }
    for (int n = 0; n < count; ++n)
        offsets[n] =
            computePitchOffset(single, vibratoSemitones[n], m_sampleCounter + static_cast<uint32_t>(n));
}

bool Voice::render(const Single& single, const ControlValues& controls, const float* vibratoSemitones,
                   float* __restrict sum, int count)
{
    if (count <= 0)
        return false;
    float offsets[kMaxRun];
    computePitchOffsets(single, vibratoSemitones, offsets, count);
    m_pitchOffset = offsets[count - 1];
    // Vibrato holds each value for hundreds of samples and auto-bend moves in steps, so most runs
    // keep one pitch offset throughout; the sources then compute their pitch once.
    // Equal bits are equal values (and a -0 beside a +0 only costs a second look), so the test
    // runs on integers, many samples at a time.
    const uint32_t firstBits = std::bit_cast<uint32_t>(offsets[0]);
    uint32_t differentBits = 0;
    for (int n = 1; n < count; ++n)
        differentBits |= std::bit_cast<uint32_t>(offsets[n]) ^ firstBits;
    const bool offsetHeld = differentBits == 0;

    // Each source renders the whole run on its own, which keeps its state close at hand; the
    // voice ends after the sample in which its last source ended.
    float samples[kMaxSources][kMaxRun];
    float amplitudes[kMaxSources][kMaxRun];
    bool ended = true;
    int endedAt = 0;
    for (int s = 0; s < m_sourceCount; ++s)
    {
        Source& source = m_sources[s];
        const int sourceEnd = source.render(offsets, offsetHeld, single.sources[source.sourceNumber()],
                                            controls, samples[s], amplitudes[s], count);
        if (sourceEnd < 0)
            ended = false;
        else
            endedAt = std::max(endedAt, sourceEnd);
    }
    const int mixed = ended ? endedAt + 1 : count;

    // Ring modulation of the raw oscillators, before either envelope.
    for (int p = 0; p < m_amPairCount; ++p)
    {
        float* __restrict modulated = samples[m_amPairs[p].modulatedSlot];
        const float* __restrict modulating = samples[m_amPairs[p].modulatingSlot];
        for (int n = 0; n < mixed; ++n)
            modulated[n] *= modulating[n];
    }
    // Each sample adds the slots in slot order onto what the voices before added.
    for (int s = 0; s < m_sourceCount; ++s)
    {
        const float gain = controls.sourceGains[m_slotSourceNumber[s]];
        const float mute = m_slotMuteGain[s];
        const float* __restrict sample = samples[s];
        const float* __restrict amplitude = amplitudes[s];
        for (int n = 0; n < mixed; ++n)
            sum[n] += gain * sample[n] * mute * amplitude[n];
    }
    m_sampleCounter += static_cast<uint32_t>(mixed);
    return ended;
}

void Voice::release(const Single& single)
{
    m_released = true;
    for (int s = 0; s < m_sourceCount; ++s)
        m_sources[s].release(single.sources[m_sources[s].sourceNumber()]);
}

void Voice::fastRelease()
{
    m_released = true;
    for (int s = 0; s < m_sourceCount; ++s)
        m_sources[s].fastRelease();
}

bool Voice::allSourcesEnded() const
{
    for (int s = 0; s < m_sourceCount; ++s)
        if (!m_sources[s].ended())
            return false;
    return true;
}

} // namespace zulib
