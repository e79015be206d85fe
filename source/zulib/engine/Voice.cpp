#include "zulib/engine/Voice.h"

#include "zulib/engine/EngineTables.h"

#include <algorithm>

namespace zulib
{

namespace
{
int signedValue(int stored)
{
    return stored - 50;
}
} // namespace

Voice::Voice(const Single& single, const Waveforms& waveforms, RandomSource& random, uint8_t note,
             uint8_t velocity, float rate)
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
        m_sources[slot].start(single, i, note, velocity, rate, waveforms, random);
    }
}

void Voice::setUpAutoBend(const Single& single)
{
    float time = tables::lookup(tables::delayTimeTable, single.autoBendTime);
    const float ks = tables::keyScale(single.keyScaleCurve, m_note);
    time = static_cast<float>(signedValue(single.autoBendKeyScaleToTime)) * ks * time * 0.01f + time;
    m_autoBendSeconds = time;
    m_inverseAutoBendSeconds = time > 0 ? 1.0f / time : 0.0f;

    float depth = tables::signedDepth(signedValue(single.autoBendDepth));
    depth = static_cast<float>(signedValue(single.velToDepth)) * depth *
                static_cast<float>(static_cast<int>(m_velocity) - 64) * 0.00015873015f +
            depth;
    m_autoBendSemitones = depth;
}

inline float Voice::computePitchOffset(const Single& single, float vibratoSemitones) const
{
    if (single.autoBendTime == 0)
        return vibratoSemitones;
    // The note glides from the bend depth to its pitch in 1/128-semitone steps, then vibrato
    // fades in over the next two bend times.
    const float t = static_cast<float>(m_sampleCounter) * m_inverseRate * m_inverseAutoBendSeconds;
    const float bend = static_cast<float>(static_cast<int>(std::clamp(1.0f - t, 0.0f, 1.0f) *
                                                           m_autoBendSemitones * 128.0f)) /
                       128.0f;
    const float fade = std::clamp((t - 1.0f) * 0.5f, 0.0f, 1.0f);
    return fade * vibratoSemitones + bend;
}

bool Voice::render(const Single& single, const ControlValues& controls, float& left, float& right)
{
    m_pitchOffset = computePitchOffset(single, controls.vibratoSemitones);
    bool ended = true;
    for (int s = 0; s < m_sourceCount; ++s)
    {
        // Locals rather than the slot arrays, so the inlined source keeps them in registers.
        float sample = 0;
        float amplitude = 0;
        Source& source = m_sources[s];
        source.render(sample, amplitude, m_pitchOffset, single.sources[source.sourceNumber()], controls);
        m_slotSample[s] = sample;
        m_slotAmplitude[s] = amplitude;
        ended = ended && source.ended();
    }
    // Ring modulation of the raw oscillators, before either envelope.
    for (int p = 0; p < m_amPairCount; ++p)
        m_slotSample[m_amPairs[p].modulatedSlot] *= m_slotSample[m_amPairs[p].modulatingSlot];
    float sumLeft = left;
    float sumRight = right;
    for (int s = 0; s < m_sourceCount; ++s)
    {
        const float v = controls.sourceGains[m_slotSourceNumber[s]] * m_slotSample[s] * m_slotMuteGain[s] *
                        m_slotAmplitude[s];
        sumLeft += v;
        sumRight += v;
    }
    left = sumLeft;
    right = sumRight;
    ++m_sampleCounter;
    return ended;
}

void Voice::release(const Single& single)
{
    for (int s = 0; s < m_sourceCount; ++s)
        m_sources[s].release(single.sources[m_sources[s].sourceNumber()]);
}

void Voice::fastRelease()
{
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
