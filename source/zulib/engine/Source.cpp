#include "zulib/engine/Source.h"

#include "zulib/engine/EngineTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zulib
{

namespace
{

constexpr int kFirstSampledWave = 204;         // waveforms 205..256 are sampled, the rest cyclic
constexpr double kSampledMinimumPitch = 19.94; // sampled waves are raised by octaves below this
constexpr double kCyclicMinimumPitch = -128;

int truncateToInt(float x)
{
    return static_cast<int>(x);
}

} // namespace

void Source::start(const Single& single, int sourceNumber, int note, int velocity, float rate,
                   const Waveforms& waveforms, RandomSource& random, double keyPitch)
{
    const SingleSource& block = single.sources[sourceNumber];
    m_sourceNumber = sourceNumber;
    m_velocity = velocity;

    // Pitch in semitones: the key's pitch (or a fixed pitch), the fine offset and key scaling.
    // Untuned, the key's pitch is its note number, and the sum is exactly the note's.
    const double key = keyPitch < 0 ? static_cast<double>(note) : keyPitch;
    m_followsKey = block.keyTrack != 0;
    m_coarse = static_cast<double>(block.coarse);
    double pitch = m_followsKey ? m_coarse + key - 84.0 : m_coarse - 24.0;
    const double fine = tables::signedValue(block.fine) * 0.02;
    pitch += fine;
    // Every term is summed in double precision, the key-scaling product included.
    const int curve = tables::keyScaleCurveIndex(single.keyScaleCurve);
    double k = tables::keyScale(curve, std::min(note, 127));
    if (curve == tables::kKeyScaleCurveCount - 1)
        k = (k + 1.0) * 0.5; // the split curve moves the pitch only above the split key
    const double scaling =
        static_cast<double>(tables::signedDepth(tables::signedValue(block.freqKeyScaleToFreq))) * k;
    pitch += scaling;
    m_basePitch = pitch;
    m_pitchAboveKey = fine;
    m_keyScaling = scaling;

    const int waveIndex = block.wave;
    const Waveform& waveform = waveforms[waveIndex];
    const int zoneIndex = std::clamp(static_cast<int>(std::ceil(m_basePitch)), 0, kKeyZoneCount - 1);
    const KeyZone& zone = waveform.zones[zoneIndex];
    const bool playable = zone.data != nullptr && zone.length > 0 &&
                          zone.length <= oscillator::kMaxZoneLength && zone.rootFrequency > 0 &&
                          waveform.sampleRate > 0;
    m_samples = playable ? zone.data : nullptr;
    m_length = playable ? zone.length : 0;
    m_loop = waveform.loop;
    m_zone = oscillator::Zone::make(m_samples, m_length, m_loop);

    m_phase = 0;
    if (playable && waveIndex >= kFirstSampledWave && waveform.loop && !waveform.alternating)
        m_phase = oscillator::Phase{static_cast<uint32_t>(random.next()) & (m_length - 1)}
                  << oscillator::kFractionBits;

    m_minimumPitch = waveIndex >= kFirstSampledWave ? kSampledMinimumPitch : kCyclicMinimumPitch;
    m_sampleRate = rate;
    m_rateFactor = playable ? static_cast<double>((waveform.sampleRate / zone.rootFrequency) / rate) : 0.0;
    m_cachedPitch = std::numeric_limits<double>::quiet_NaN();
    m_step = 0;
    m_zoneStep = {};
    m_lastPitchSwitches = 0xFF;

    startEnvelope(single, note, velocity, rate);
}

void Source::retune(double keyPitch)
{
    if (!m_followsKey || keyPitch < 0)
        return;
    double pitch = m_coarse + keyPitch - 84.0;
    pitch += m_pitchAboveKey;
    pitch += m_keyScaling;
    m_basePitch = pitch;
    m_lastPitchSwitches = 0xFF; // the next sample computes its step again
}

void Source::startEnvelope(const Single& single, int note, int velocity, float rate)
{
    const SingleSource& block = single.sources[m_sourceNumber];
    const float vc = tables::velocityCurve(block.velCurve, velocity);
    const float ks = tables::keyScale(single.keyScaleCurve, note);

    // Attack index, lengthened or shortened by velocity and key.
    int attack = std::clamp(block.envAttack, 0, 100);
    if (const int t = tables::signedValue(block.timeModVel); t != 0)
        attack = std::clamp(truncateToInt(static_cast<float>(t) * vc) + attack, 0, 100);
    if (const int u = tables::signedValue(block.timeModKeyScale); u != 0)
        attack = std::clamp(truncateToInt((ks + 1.0f) * 0.5f * static_cast<float>(u)) + attack, 0, 100);
    m_envelope.start(truncateToInt(tables::lookup(tables::delayTimeTable, block.envDelay) * rate),
                     tables::lookup(tables::attackTimeTable, attack));

    // Peak level, scaled by velocity and key.
    float level = static_cast<float>(block.envLevel) * 0.01f;
    if (const int d = tables::signedValue(block.levelModVel); d != 0)
    {
        const float depth = std::fabs(static_cast<float>(d) * 0.02f);
        const float w = d < 0 ? 1.0f - vc : vc;
        level = level * (w * depth + (1.0f - depth));
    }
    if (const int m = tables::signedValue(block.levelModKeyScale); m != 0)
    {
        const float key = m < 0 ? -ks : ks;
        level = std::clamp(static_cast<float>(std::abs(m)) * (key - 1.0f) * 0.01f + level, 0.0f, 1.0f);
    }
    m_peakLevel = tables::lookup(tables::levelTable, truncateToInt(level * 100.0f + 0.5f));
    m_decayTime = tables::lookup(tables::decayTimeTable, block.envDecay);
    m_sustainLevel = tables::lookup(tables::sustainLevelTable, block.envSustain);
}

float Source::pressureLevelCut(int storedLevelModPressure, float pressure)
{
    const int p = tables::signedValue(storedLevelModPressure);
    if (p == 0)
        return 0.0f;
    const int depthIndex = std::abs(p) * 127 / 50;
    int pressureIndex = truncateToInt(pressure * 127.0f + 0.5f);
    if (p < 0)
        pressureIndex = 127 - pressureIndex;
    return tables::lookup(tables::pressureCurve, pressureIndex) *
           tables::lookup(tables::pressureCurve, depthIndex);
}

void Source::updateIncrement(double pitch)
{
    m_step = oscillator::stepFromSamples(std::exp2((pitch - 69.0) / 12.0) * 440.0 * m_rateFactor);
    m_zoneStep = m_samples != nullptr ? oscillator::Step::make(m_zone, m_step) : oscillator::Step{};
    m_cachedPitch = pitch;
}

const oscillator::Step& Source::stepFor(float pitchOffset, const ControlValues& controls, uint8_t switches)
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
    return m_zoneStep;
}

void Source::renderWave(const float* pitchOffsets, bool pitchHeld, const ControlValues& controls,
                        uint8_t switches, float* samplesOut, int first, int count)
{
    // Each sample is read at the position before its step, and its step follows its own pitch
    // offset; the pitch holds for stretches of the run, each rendered at one step.
    oscillator::Phase phase = m_phase;
    int n = first;
    while (n < count)
    {
        int end = count;
        if (!pitchHeld)
        {
            end = n + 1;
            while (end < count && pitchOffsets[end] == pitchOffsets[n])
                ++end;
        }
        const oscillator::Step& step = stepFor(pitchOffsets[n], controls, switches);
        phase = oscillator::render(m_zone, phase, step, samplesOut + n, end - n);
        n = end;
    }
    m_phase = phase;
}

Source::Run Source::render(const float* pitchOffsets, bool pitchOffsetHeld, const SingleSource& block,
                           const ControlValues& controls, float* __restrict samplesOut,
                           float* __restrict amplitudesOut, int count)
{
    // Nothing the run reads from the single or the controls changes during it: the envelope
    // makes the amplitudes, then the oscillator the samples.
    const float levelCut = controls.pressureLevelCut[m_sourceNumber];
    const float level = m_peakLevel - levelCut;
    const float clampedLevel = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    const uint8_t switches = static_cast<uint8_t>((block.vibABend ? 1 : 0) | (block.pressureToFreq ? 2 : 0));

    Run run;
    int first = 0;
    if (m_envelope.holds())
    {
        // Sustain and end hold their value: one amplitude serves the run, and an ended envelope
        // ended before its first sample.
        run.amplitudeHeld = true;
        run.amplitude = clampedLevel * m_envelope.value();
        if (m_envelope.stage() == Envelope::End)
            run.endedAt = 0;
    }
    else
    {
        first = m_envelope.render(clampedLevel, amplitudesOut, count, m_decayTime, m_sustainLevel,
                                  m_sampleRate, run.endedAt);
    }
    for (int n = 0; n < first; ++n)
        samplesOut[n] = 0; // the oscillator neither sounds nor advances during the delay
    if (m_samples == nullptr)
    {
        for (int n = first; n < count; ++n)
            samplesOut[n] = 0; // an empty waveform plays silence and reads nothing
        return run;
    }
    renderWave(pitchOffsets, pitchOffsetHeld || !block.vibABend, controls, switches, samplesOut, first,
               count);
    return run;
}

void Source::release(const SingleSource& block)
{
    m_envelope.release(tables::lookup(tables::decayTimeTable, block.envRelease), m_sampleRate);
}

} // namespace zulib
