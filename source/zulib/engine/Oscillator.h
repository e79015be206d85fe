#pragma once
// The wave reader of a source: a key zone read with linear interpolation at a read position kept
// in 32.32 fixed point (whole samples in the upper 32 bits, the fraction in the lower 32). Adding
// an integer step is exact, so the position after n samples is the start plus n steps (wrapped
// or held) however the samples are split into runs, and a run can be computed many samples at a
// time. Every way of rendering gives the same bits: the same single-precision operations in the
// same order for each sample.

#include <cstdint>

namespace zulib::oscillator
{

using Phase = uint64_t;

constexpr int kFractionBits = 32;
constexpr double kPhaseOne = 4294967296.0; // 1.0 in fixed point
// The longest zone the reader plays: positions, a few steps and the whole indices of the
// gathering reader all stay far inside their integers.
constexpr uint32_t kMaxZoneLength = uint32_t{1} << 26;
// The largest step, 2^24 samples per sample: far above any pitch the engine makes, and small
// enough that a position plus a few steps never leaves 64 bits.
constexpr Phase kMaxStep = Phase{1} << (kFractionBits + 24);

// A zone as the reader plays it. A looping zone wraps its position modulo limit (length << 32);
// a one-shot zone holds it at limit ((length - 1) << 32), its last sample.
struct Zone
{
    const float* samples = nullptr; // never null when rendered; length > 0
    uint32_t length = 0;
    bool loop = false;
    Phase limit = 0;

    static Zone make(const float* samples, uint32_t length, bool loop)
    {
        const Phase whole = Phase{length} << kFractionBits;
        return {samples, length, loop, loop ? whole : whole - (Phase{1} << kFractionBits)};
    }
};

// The fixed-point step nearest to a step in samples (clamped to 0..kMaxStep).
Phase stepFromSamples(double samples);
inline double samplesFromPhase(Phase phase)
{
    return static_cast<double>(phase) * (1.0 / kPhaseOne);
}

// A step as the reader adds it, made once for each pitch: one, four and eight steps, each reduced
// modulo the loop, so one subtraction wraps any sum.
struct Step
{
    Phase one = 0;
    Phase four = 0;
    Phase eight = 0;

    static Step make(const Zone& zone, Phase step)
    {
        if (!zone.loop)
            return {step, 4 * step, 8 * step};
        return {step % zone.limit, (4 * step) % zone.limit, (8 * step) % zone.limit};
    }
};

// One step of the position: wrapped into the loop or held at the last sample; the position is
// within the zone and the step reduced.
inline Phase advance(const Zone& zone, Phase phase, Phase step)
{
    const Phase next = phase + step;
    if (zone.loop)
        return next >= zone.limit ? next - zone.limit : next;
    return next >= zone.limit ? zone.limit : next;
}

// The interpolated sample at a position within the zone: the sample at the whole part, moved
// toward the next one (the first again for a loop, the last itself at a one-shot's end) by the
// fraction, which is taken to 31 bits and rounded to single precision.
inline float read(const Zone& zone, Phase phase)
{
    const uint32_t i0 = static_cast<uint32_t>(phase >> kFractionBits);
    const uint32_t next = i0 + 1;
    const uint32_t i1 = next != zone.length ? next : (zone.loop ? 0 : i0);
    const float fraction =
        static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(phase) >> 1)) * 0x1p-31f;
    const float s0 = zone.samples[i0];
    return 0.0f + (s0 + (zone.samples[i1] - s0) * fraction);
}

// Renders count samples from phase with a constant step into out and returns the position after
// them. Picks the fastest way this processor offers for a run of that length; all give the same
// bits.
Phase render(const Zone& zone, Phase phase, const Step& step, float* out, int count);

// The ways render chooses from, for tests and benchmarks.
Phase renderPortable(const Zone& zone, Phase phase, const Step& step, float* out, int count);
// Whether this build and this processor have the AVX2 way; renderAvx2 may only be called then.
bool avx2Available();
Phase renderAvx2(const Zone& zone, Phase phase, const Step& step, float* out, int count);

} // namespace zulib::oscillator
