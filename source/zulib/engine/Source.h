#pragma once
// One sounding source of a voice: it plays a key zone of one waveform with linear interpolation
// at a pitch that follows the note, the single and the live controllers, shaped by its own
// envelope. Pitches are semitones on the MIDI note scale (69 = 440 Hz), kept in double precision;
// the read position is fixed point (see Oscillator.h), so it moves by exact steps.

#include "zulib/engine/ControlValues.h"
#include "zulib/engine/Envelope.h"
#include "zulib/engine/Oscillator.h"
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
    // envelope from the single's values for this source. keyPitch is the pitch the tuning gives
    // the key (a fractional note); a negative one means the note number itself. Only the pitch of
    // a source that follows the key uses it: key scaling and everything else use the note.
    void start(const Single& single, int sourceNumber, int note, int velocity, float rate,
               const Waveforms& waveforms, RandomSource& random, double keyPitch = -1.0);
    // A real-time retuning of the key: the source plays on at the new pitch in the key zone it
    // started with. A source with a fixed pitch does not move.
    void retune(double keyPitch);

    // One sample: adds the raw oscillator sample to sampleOut and sets the amplitude (level after
    // pressure times envelope). During the delay the oscillator neither sounds nor advances.
    // Inline: it runs for every source on every sample.
    void render(float& sampleOut, float& amplitudeOut, float pitchOffset, const SingleSource& block,
                const ControlValues& controls);

    // What a run of samples left besides the samples.
    struct Run
    {
        int endedAt = -1; // the first sample after which the envelope had ended, or -1
        // The envelope held (sustain or end) through the run: every amplitude is this one, and
        // the amplitude array is left as it was.
        bool amplitudeHeld = false;
        float amplitude = 0;
    };

    // Renders count samples (at most Voice::kMaxRun) with one pitch offset per sample into the two arrays,
    // exactly as count single-sample renders would; pitchOffsetHeld says that every offset of the
    // run equals the first.
    Run render(const float* pitchOffsets, bool pitchOffsetHeld, const SingleSource& block,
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
    // Read position in samples (exact: the fixed-point position converted).
    double position() const { return oscillator::samplesFromPhase(m_phase); }
    oscillator::Phase phase() const { return m_phase; }
    const float* samples() const { return m_samples; }
    uint32_t length() const { return m_length; }
    bool loops() const { return m_loop; }
    double cachedPitch() const { return m_cachedPitch; }
    // Wave samples per engine sample at the cached pitch, as the fixed-point step adds them.
    double cachedIncrement() const { return oscillator::samplesFromPhase(m_step); }
    float peakLevel() const { return m_peakLevel; }
    float decayTime() const { return m_decayTime; }
    float sustainLevel() const { return m_sustainLevel; }
    const Envelope& envelope() const { return m_envelope; }

private:
    void startEnvelope(const Single& single, int note, int velocity, float rate);
    void updateIncrement(double pitch);
    // The fixed-point step as the zone's reader adds it at the pitch these inputs give (switches: bit 0
    // vibrato and auto-bend, bit 1 pressure to pitch).
    const oscillator::Step& stepFor(float pitchOffset, const ControlValues& controls, uint8_t switches);
    // The wave for samples first..count - 1, with the pitch of each sample's offset.
    void renderWave(const float* pitchOffsets, bool pitchHeld, const ControlValues& controls,
                    uint8_t switches, float* samplesOut, int first, int count);

    int m_sourceNumber = 0;
    int m_velocity = 0;
    double m_basePitch = 0;
    // The parts of the base pitch besides the key's own pitch, kept for a retuning.
    bool m_followsKey = false;
    double m_coarse = 0;
    double m_pitchAboveKey = 0; // the fine tune
    double m_keyScaling = 0;
    Envelope m_envelope;
    float m_peakLevel = 0;
    float m_decayTime = 0; // seconds
    float m_sustainLevel = 0;
    const float* m_samples = nullptr; // null for a waveform the wave ROM left empty
    uint32_t m_length = 0;
    bool m_loop = false;
    oscillator::Zone m_zone;
    oscillator::Phase m_phase = 0;
    double m_rateFactor = 0; // (wave rate / zone root) / engine rate
    float m_sampleRate = 0;  // the engine rate at note-on
    // No pitch is ever equal to the NaN a source starts with, so its first sample computes the
    // increment: a pitch of exactly -1 would otherwise keep the placeholder increment of -1 and
    // read backwards out of the wave.
    double m_cachedPitch = std::numeric_limits<double>::quiet_NaN();
    oscillator::Phase m_step = 0; // wave samples per engine sample at the cached pitch
    oscillator::Step m_zoneStep;  // the same as the zone's reader adds it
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
    const Run run = render(&pitchOffset, true, block, controls, &sample, &amplitudeOut, 1);
    if (run.amplitudeHeld)
        amplitudeOut = run.amplitude;
    sampleOut += sample;
}

} // namespace zulib
