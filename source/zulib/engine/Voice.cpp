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

const float* Voice::pitchOffsets(const Single& single, const RunPitch& pitch, float* room, int count,
                                 bool& held) const
{
    // Without auto-bend each offset is the vibrato itself. Time only moves forward, so once the
    // run's first sample is two bend times past the glide (vibrato faded in fully, no bend left),
    // every sample of the run is: each offset is then the vibrato plus the zero bend.
    held = pitch.held;
    if (single.autoBendTime == 0)
        return pitch.vibrato;
    if (static_cast<float>(m_sampleCounter) * m_inverseRate * m_inverseAutoBendSeconds >= 3.0f)
        return pitch.settled;
    for (int n = 0; n < count; ++n)
        room[n] = computePitchOffset(single, pitch.vibrato[n], m_sampleCounter + static_cast<uint32_t>(n));
    held = true;
    for (int n = 1; n < count; ++n)
        held = held && room[n] == room[0];
    return room;
}

namespace
{

// A slot's share of each sample, in place: gain x sample x mute x amplitude, multiplied in that
// order; a held envelope gives one amplitude for the whole run. A gain and mute of 1 change no
// value, so slots with both skip the two multiplies (addUnitSlots).
template <bool HeldAmplitude>
void weigh(float* __restrict sample, const float* __restrict amplitudes, float amplitude, float gain,
           float mute, int count)
{
    for (int n = 0; n < count; ++n)
    {
        const float a = HeldAmplitude ? amplitude : amplitudes[n];
        sample[n] = gain * sample[n] * mute * a;
    }
}

// Adds the slots' shares onto the sum, slot after slot for each sample, as separate passes over
// the slots would.
template <int Slots> void addSlots(float* __restrict sum, float (*shares)[Voice::kMaxRun], int count)
{
    const float* __restrict s0 = shares[0];
    const float* __restrict s1 = shares[Slots > 1 ? 1 : 0];
    const float* __restrict s2 = shares[Slots > 2 ? 2 : 0];
    const float* __restrict s3 = shares[Slots > 3 ? 3 : 0];
    for (int n = 0; n < count; ++n)
    {
        float total = sum[n] + s0[n];
        if constexpr (Slots > 1)
            total += s1[n];
        if constexpr (Slots > 2)
            total += s2[n];
        if constexpr (Slots > 3)
            total += s3[n];
        sum[n] = total;
    }
}

// The same for slots of gain and mute 1, each share made on the way: the sample times its
// amplitude, from the array or, with HeldAmplitudes, the slot's one amplitude for the run.
template <int Slots, bool HeldAmplitudes>
void addUnitSlots(float* __restrict sum, float (*samples)[Voice::kMaxRun],
                  float (*amplitudes)[Voice::kMaxRun], const float* held, int count)
{
    const float* __restrict s0 = samples[0];
    const float* __restrict s1 = samples[Slots > 1 ? 1 : 0];
    const float* __restrict s2 = samples[Slots > 2 ? 2 : 0];
    const float* __restrict s3 = samples[Slots > 3 ? 3 : 0];
    const float* __restrict a0 = amplitudes[0];
    const float* __restrict a1 = amplitudes[Slots > 1 ? 1 : 0];
    const float* __restrict a2 = amplitudes[Slots > 2 ? 2 : 0];
    const float* __restrict a3 = amplitudes[Slots > 3 ? 3 : 0];
    const float h0 = held[0];
    const float h1 = held[Slots > 1 ? 1 : 0];
    const float h2 = held[Slots > 2 ? 2 : 0];
    const float h3 = held[Slots > 3 ? 3 : 0];
    for (int n = 0; n < count; ++n)
    {
        float total = sum[n] + s0[n] * (HeldAmplitudes ? h0 : a0[n]);
        if constexpr (Slots > 1)
            total += s1[n] * (HeldAmplitudes ? h1 : a1[n]);
        if constexpr (Slots > 2)
            total += s2[n] * (HeldAmplitudes ? h2 : a2[n]);
        if constexpr (Slots > 3)
            total += s3[n] * (HeldAmplitudes ? h3 : a3[n]);
        sum[n] = total;
    }
}

template <bool HeldAmplitudes>
void addUnitSlots(int slots, float* sum, float (*samples)[Voice::kMaxRun],
                  float (*amplitudes)[Voice::kMaxRun], const float* held, int count)
{
    switch (slots)
    {
    case 1:
        addUnitSlots<1, HeldAmplitudes>(sum, samples, amplitudes, held, count);
        break;
    case 2:
        addUnitSlots<2, HeldAmplitudes>(sum, samples, amplitudes, held, count);
        break;
    case 3:
        addUnitSlots<3, HeldAmplitudes>(sum, samples, amplitudes, held, count);
        break;
    case 4:
        addUnitSlots<4, HeldAmplitudes>(sum, samples, amplitudes, held, count);
        break;
    default: // no source: nothing to add
        break;
    }
}

void addSlots(int slots, float* sum, float (*shares)[Voice::kMaxRun], int count)
{
    switch (slots)
    {
    case 1:
        addSlots<1>(sum, shares, count);
        break;
    case 2:
        addSlots<2>(sum, shares, count);
        break;
    case 3:
        addSlots<3>(sum, shares, count);
        break;
    case 4:
        addSlots<4>(sum, shares, count);
        break;
    default: // no source: nothing to add
        break;
    }
}

} // namespace

bool Voice::render(const Single& single, const ControlValues& controls, const RunPitch& pitch,
                   float* __restrict sum, int count)
{
    if (count <= 0)
        return false;
    // Vibrato holds each value for hundreds of samples and auto-bend moves in steps, so most runs
    // keep one pitch offset throughout; the sources then compute their pitch once.
    float room[kMaxRun];
    bool offsetHeld = false;
    const float* offsets = pitchOffsets(single, pitch, room, count, offsetHeld);
    m_pitchOffset = offsets[count - 1];

    // Each source renders the whole run on its own, which keeps its state close at hand; the
    // voice ends after the sample in which its last source ended.
    float samples[kMaxSources][kMaxRun];
    float amplitudes[kMaxSources][kMaxRun];
    Source::Run runs[kMaxSources];
    bool ended = true;
    int endedAt = 0;
    for (int s = 0; s < m_sourceCount; ++s)
    {
        Source& source = m_sources[s];
        runs[s] = source.render(offsets, offsetHeld, single.sources[source.sourceNumber()], controls,
                                samples[s], amplitudes[s], count);
        if (runs[s].endedAt < 0)
            ended = false;
        else
            endedAt = std::max(endedAt, runs[s].endedAt);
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
    // Each sample adds the slots in slot order onto what the voices before added. Slots of gain and
    // mute 1 (every slot unless a balance control or a silent modulator says otherwise) make their
    // shares on the way.
    bool unit = true;
    bool allHeld = true;
    float held[kMaxSources] = {};
    for (int s = 0; s < m_sourceCount; ++s)
    {
        unit = unit && controls.sourceGains[m_slotSourceNumber[s]] == 1.0f && m_slotMuteGain[s] == 1.0f;
        allHeld = allHeld && runs[s].amplitudeHeld;
        held[s] = runs[s].amplitude;
    }
    if (unit && allHeld)
    {
        addUnitSlots<true>(m_sourceCount, sum, samples, amplitudes, held, mixed);
    }
    else if (unit)
    {
        for (int s = 0; s < m_sourceCount; ++s)
        {
            if (runs[s].amplitudeHeld)
                std::fill_n(amplitudes[s], mixed, runs[s].amplitude);
        }
        addUnitSlots<false>(m_sourceCount, sum, samples, amplitudes, held, mixed);
    }
    else
    {
        for (int s = 0; s < m_sourceCount; ++s)
        {
            const float gain = controls.sourceGains[m_slotSourceNumber[s]];
            const float mute = m_slotMuteGain[s];
            if (runs[s].amplitudeHeld)
                weigh<true>(samples[s], nullptr, runs[s].amplitude, gain, mute, mixed);
            else
                weigh<false>(samples[s], amplitudes[s], 0.0f, gain, mute, mixed);
        }
        addSlots(m_sourceCount, sum, samples, mixed);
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
