#pragma once
// One sounding source of a voice: it plays a key zone of one waveform with linear interpolation
// at a pitch that follows the note, the single and the live controllers, shaped by its own
// envelope. Pitches are semitones on the MIDI note scale (69 = 440 Hz), kept in double precision
// like the read position.

#include "zulib/engine/ControlValues.h"
#include "zulib/engine/Envelope.h"
#include "zulib/engine/RandomSource.h"
#include "zulib/patch/Single.h"
#include "zulib/waves/Waveforms.h"

#include <cstdint>
#include <limits>

namespace zulib
{

class Source
{
public:
    // Note-on: picks waveform, key zone and start position, fixes the pitch and arms the
    // envelope from the single's values for this source.
    void start(const Single& single, int sourceNumber, int note, int velocity, float rate,
               const Waveforms& waveforms, RandomSource& random);

    // One sample: adds the raw oscillator sample to sampleOut and sets the amplitude (level after
    // pressure times envelope). During the delay the oscillator neither sounds nor advances.
    // Inline: it runs for every source on every sample.
    void render(float& sampleOut, float& amplitudeOut, float pitchOffset, const SingleSource& block,
                const ControlValues& controls);

    // Renders count samples (at most kMaxRun) with one pitch offset per sample into the two
    // arrays, exactly as count single-sample renders would; pitchOffsetHeld says that every
    // offset of the run equals the first. Returns the index of the first sample after which the
    // envelope had ended, or -1.
    int render(const float* pitchOffsets, bool pitchOffsetHeld, const SingleSource& block,
               const ControlValues& controls, float* __restrict samplesOut, float* __restrict amplitudesOut,
               int count);

    // The level channel pressure takes off a source with this stored pressure-to-level setting:
    // a positive setting cuts more as pressure rises, a negative one as it falls. The engine
    // computes it once per sample for each of S1..S4.
    static float pressureLevelCut(int storedLevelModPressure, float pressure);

    void release(const SingleSource& block);
    void fastRelease() { m_envelope.fastRelease(m_sampleRate); }
    bool ended() const { return m_envelope.stage() == Envelope::End; }

    int sourceNumber() const { return m_sourceNumber; }
    double basePitch() const { return m_basePitch; }
    double position() const { return m_position; }
    const float* samples() const { return m_samples; }
    uint32_t length() const { return m_length; }
    bool loops() const { return m_loop; }
    double cachedPitch() const { return m_cachedPitch; }
    double cachedIncrement() const { return m_cachedIncrement; }
    float peakLevel() const { return m_peakLevel; }
    float decayTime() const { return m_decayTime; }
    float sustainLevel() const { return m_sustainLevel; }
    const Envelope& envelope() const { return m_envelope; }

private:
    void startEnvelope(const Single& single, int note, int velocity, float rate);
    void updateIncrement(double pitch);
    // Wave samples per engine sample at the pitch these inputs give (switches: bit 0 vibrato and
    // auto-bend, bit 1 pressure to pitch).
    double incrementFor(float pitchOffset, const ControlValues& controls, uint8_t switches);
    // The linearly interpolated wave at a read position; the wave must not be empty.
    float readSample(double position) const;
    // The read position after one step, wrapped for a loop, held at the end for a one-shot.
    double advance(double position, double increment) const;

    int m_sourceNumber = 0;
    int m_velocity = 0;
    double m_basePitch = 0;
    Envelope m_envelope;
    float m_peakLevel = 0;
    float m_decayTime = 0; // seconds
    float m_sustainLevel = 0;
    const float* m_samples = nullptr; // null for a waveform the wave ROM left empty
    uint32_t m_length = 0;
    bool m_loop = false;
    double m_position = 0;
    double m_rateFactor = 0; // (wave rate / zone root) / engine rate
    float m_sampleRate = 0;  // the engine rate at note-on
    // No pitch is ever equal to the NaN a source starts with, so its first sample computes the
    // increment: a pitch of exactly -1 would otherwise keep the placeholder increment of -1 and
    // read backwards out of the wave.
    double m_cachedPitch = std::numeric_limits<double>::quiet_NaN();
    double m_cachedIncrement = -1; // wave samples per engine sample at the cached pitch
    double m_minimumPitch = -128;
    // The inputs of the last pitch computation; the first sample always computes.
    float m_lastPitchOffset = 0;
    uint32_t m_lastPitchControlsVersion = 0;
    uint8_t m_lastPitchSwitches = 0xFF;
};

inline void Source::render(float& sampleOut, float& amplitudeOut, float pitchOffset,
                           const SingleSource& block, const ControlValues& controls)
{
    float sample = 0;
    render(&pitchOffset, true, block, controls, &sample, &amplitudeOut, 1);
    sampleOut += sample;
}

inline double Source::incrementFor(float pitchOffset, const ControlValues& controls, uint8_t switches)
{
    // The pitch is a pure function of these inputs; while none moves it is the cached one.
    if (pitchOffset != m_lastPitchOffset || controls.pitchControlsVersion != m_lastPitchControlsVersion ||
        switches != m_lastPitchSwitches)
    {
        m_lastPitchOffset = pitchOffset;
        m_lastPitchControlsVersion = controls.pitchControlsVersion;
        m_lastPitchSwitches = switches;
        const bool vibratoOn = (switches & 1) != 0;
        const bool pressureOn = (switches & 2) != 0;
        double pitch = (vibratoOn ? static_cast<double>(pitchOffset) : 0.0) + m_basePitch +
                       static_cast<double>(controls.bendSemitones) +
                       (pressureOn ? static_cast<double>(controls.pressureSemitones) : 0.0) +
                       static_cast<double>(controls.fineTune);
        while (pitch < m_minimumPitch)
            pitch += 12.0;
        if (pitch != m_cachedPitch)
            updateIncrement(pitch);
    }
    return m_cachedIncrement;
}

inline float Source::readSample(double position) const
{
    const uint32_t i0 = static_cast<uint32_t>(position);
    uint32_t i1 = i0 + 1;
    if (m_loop)
    {
        while (i1 >= m_length)
            i1 -= m_length;
    }
    else if (i0 + 2 >= m_length)
    {
        i1 = m_length - 1;
    }
    const float s0 = m_samples[i0];
    return 0.0f + (s0 + (m_samples[i1] - s0) * static_cast<float>(position - i0));
}

inline double Source::advance(double position, double increment) const
{
    const double next = position + increment;
    const double length = static_cast<double>(m_length);
    if (!m_loop)
        return next + 1.0 >= length ? length - 1.0 : next;
    position = next;
    while (position >= length)
        position -= length;
    return position;
}

inline int Source::render(const float* pitchOffsets, bool pitchOffsetHeld, const SingleSource& block,
                          const ControlValues& controls, float* __restrict samplesOut,
                          float* __restrict amplitudesOut, int count)
{
    // Nothing the loop reads from the single or the controls changes during a run, and the
    // oscillator state lives in locals until the end, so each sample costs little more than its
    // arithmetic.
    const float levelCut = controls.pressureLevelCut[m_sourceNumber];
    const float level = m_peakLevel - levelCut;
    const float clampedLevel = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    const bool vibratoOn = block.vibABend;
    const bool pressureOn = block.pressureToFreq;
    const uint8_t switches = static_cast<uint8_t>((vibratoOn ? 1 : 0) | (pressureOn ? 2 : 0));
    double position = m_position;

    if (m_samples != nullptr && m_envelope.stage() == Envelope::Sustain && (pitchOffsetHeld || !vibratoOn))
    {
        // A held note: the sustaining envelope does not move and the pitch is the same for the whole
        // run, so only the oscillator works per sample.
        const float amplitude = clampedLevel * m_envelope.value();
        const double increment = incrementFor(pitchOffsets[0], controls, switches);
        for (int n = 0; n < count; ++n)
        {
            amplitudesOut[n] = amplitude;
            samplesOut[n] = readSample(position);
            position = advance(position, increment);
        }
        m_position = position;
        return -1;
    }

    int endedAt = -1;
    for (int n = 0; n < count; ++n)
    {
        const float envelope = m_envelope.tick(m_decayTime, m_sustainLevel, m_sampleRate);
        const int stage = m_envelope.stage();
        if (stage == Envelope::Delay)
        {
            // The oscillator neither sounds nor advances during the delay.
            samplesOut[n] = 0;
            amplitudesOut[n] = 0;
            continue;
        }
        if (endedAt < 0 && stage == Envelope::End)
            endedAt = n;

        amplitudesOut[n] = clampedLevel * envelope;
        if (m_samples == nullptr)
        {
            samplesOut[n] = 0; // an empty waveform plays silence and reads nothing
            continue;
        }
        samplesOut[n] = readSample(position);
        position = advance(position, incrementFor(pitchOffsets[n], controls, switches));
    }
    m_position = position;
    return endedAt;
}

} // namespace zulib
