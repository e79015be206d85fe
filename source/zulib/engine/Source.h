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
    double m_cachedPitch = -1;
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
    const float envelope = m_envelope.tick(m_decayTime, m_sustainLevel, m_sampleRate);
    if (m_envelope.stage() == Envelope::Delay)
    {
        amplitudeOut = 0;
        return;
    }

    const float level = m_peakLevel - controls.pressureLevelCut[m_sourceNumber];
    amplitudeOut = (level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level)) * envelope;
    if (m_samples == nullptr)
        return; // an empty waveform plays silence and reads nothing

    const uint32_t i0 = static_cast<uint32_t>(m_position);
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
    sampleOut += s0 + (m_samples[i1] - s0) * static_cast<float>(m_position - i0);

    // The pitch is a pure function of these inputs; while none moves it is the cached one.
    const uint8_t switches = static_cast<uint8_t>((block.vibABend ? 1 : 0) | (block.pressureToFreq ? 2 : 0));
    if (pitchOffset != m_lastPitchOffset || controls.pitchControlsVersion != m_lastPitchControlsVersion ||
        switches != m_lastPitchSwitches)
    {
        m_lastPitchOffset = pitchOffset;
        m_lastPitchControlsVersion = controls.pitchControlsVersion;
        m_lastPitchSwitches = switches;
        double pitch = (block.vibABend ? static_cast<double>(pitchOffset) : 0.0) + m_basePitch +
                       static_cast<double>(controls.bendSemitones) +
                       (block.pressureToFreq ? static_cast<double>(controls.pressureSemitones) : 0.0) +
                       static_cast<double>(controls.fineTune);
        while (pitch < m_minimumPitch)
            pitch += 12.0;
        if (pitch != m_cachedPitch)
            updateIncrement(pitch);
    }

    double next = m_position + m_cachedIncrement;
    const double length = static_cast<double>(m_length);
    if (m_loop)
    {
        while (next >= length)
            next -= length;
        m_position = next;
    }
    else
    {
        m_position = next + 1.0 >= length ? length - 1.0 : next;
    }
}

} // namespace zulib
