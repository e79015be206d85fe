/*
 * Implements the helpers declared in Dsp.h: cookbook biquad designs, a decaying-phasor mode
 * generator and the finishing chain for sampled regions. All four biquad factories share design()
 * for the per-sample angle and bandwidth terms, and normalized() for dividing by a0. finishRegion
 * runs its steps in a fixed order: optional lead-in delay, DC removal, fade-in, fade-out, then
 * limitTransients, which ends by normalizing to 0.98. fadeTailToSilence is a separate step that
 * the drum generators call after finishRegion.
 */
#include "Dsp.h"

#include <algorithm>

namespace waverom
{

namespace
{

struct Coefficients
{
    double cosine;
    double alpha;
};

// w is the angle advanced per sample; for example, 5000 Hz at 50 kHz gives w = 0.2π. q must be
// nonzero, since alpha divides by it.
Coefficients design(double frequency, double q)
{
    const double w = 2.0 * kPi * frequency / kRate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}

// Dividing by a0 lets Biquad::process, which has no a0 term, compute the designed response.
Biquad normalized(double b0, double b1, double b2, double a0, double a1, double a2)
{
    Biquad biquad;
    biquad.b0 = b0 / a0;
    biquad.b1 = b1 / a0;
    biquad.b2 = b2 / a0;
    biquad.a1 = a1 / a0;
    biquad.a2 = a2 / a0;
    return biquad;
}

} // namespace

Biquad Biquad::lowpass(double frequency, double q)
{
    const Coefficients c = design(frequency, q);
    return normalized((1 - c.cosine) / 2, 1 - c.cosine, (1 - c.cosine) / 2, 1 + c.alpha, -2 * c.cosine,
                      1 - c.alpha);
}

Biquad Biquad::highpass(double frequency, double q)
{
    const Coefficients c = design(frequency, q);
    return normalized((1 + c.cosine) / 2, -(1 + c.cosine), (1 + c.cosine) / 2, 1 + c.alpha, -2 * c.cosine,
                      1 - c.alpha);
}

Biquad Biquad::bandpass(double frequency, double q)
{
    const Coefficients c = design(frequency, q);
    return normalized(c.alpha, 0, -c.alpha, 1 + c.alpha, -2 * c.cosine, 1 - c.alpha);
}

Biquad Biquad::peaking(double frequency, double q, double gainDb)
{
    const Coefficients c = design(frequency, q);
    // a is the square root of the linear centre gain: 6 dB gives a ≈ 1.41, so the centre is
    // boosted by about 2x.
    const double a = std::pow(10.0, gainDb / 40.0);
    return normalized(1 + c.alpha * a, -2 * c.cosine, 1 - c.alpha * a, 1 + c.alpha / a, -2 * c.cosine,
                      1 - c.alpha / a);
}

// The biquad is taken by value, so each call starts from the caller's state and leaves the
// caller's copy unchanged.
void filter(Signal& signal, Biquad biquad)
{
    for (double& x : signal)
        x = biquad.process(x);
}

void addMode(Signal& signal, size_t start, double frequency, double amplitude, double t60, double phase)
{
    // Out-of-band frequencies and starts past the end add nothing.
    if (frequency <= 0 || frequency >= kTopFrequency || start >= signal.size())
        return;
    // A rotating phasor with a per-sample decay: one complex multiply per sample.
    const double decay = std::exp(std::log(0.001) / (t60 * kRate));
    const double w = 2.0 * kPi * frequency / kRate;
    // cr and ci are the unit rotation by w scaled by the per-sample decay, so one complex multiply
    // both advances the phase and shrinks the magnitude.
    const double cr = std::cos(w) * decay;
    const double ci = std::sin(w) * decay;
    double re = std::cos(phase) * amplitude;
    double im = std::sin(phase) * amplitude;
    for (size_t n = start; n < signal.size(); ++n)
    {
        // The sample is taken before stepping, so signal[start] is amplitude * sin(phase).
        signal[n] += im;
        const double r = re * cr - im * ci;
        im = re * ci + im * cr;
        re = r;
        // Every 1024 samples, the loop stops early once the phasor has fallen below 1e-9.
        if ((n & 1023) == 0 && std::fabs(re) + std::fabs(im) < 1e-9)
            break;
    }
}

void removeDc(Signal& signal)
{
    // With these constants r ≈ 0.99849, and y = x − x[n−1] + r·y[n−1] has a zero at DC.
    const double r = 1.0 - 2.0 * kPi * 12.0 / kRate;
    double previousIn = 0;
    double previousOut = 0;
    for (double& x : signal)
    {
        const double y = x - previousIn + r * previousOut;
        previousIn = x;
        previousOut = y;
        x = y;
    }
}

void fadeIn(Signal& signal, size_t length, size_t leadIn)
{
    // length must be nonzero because it divides the phase. The loop also stops at the signal's end
    // when the signal is shorter than leadIn + length.
    for (size_t n = 0; n < signal.size() && n < leadIn + length; ++n)
    {
        if (n < leadIn)
            signal[n] = 0;
        else
            signal[n] *=
                0.5 - 0.5 * std::cos(kPi * static_cast<double>(n - leadIn) / static_cast<double>(length));
    }
}

void fadeOut(Signal& signal, size_t length, size_t silentTail)
{
    const size_t size = signal.size();
    // A signal shorter than the fade plus the silent tail is left entirely unchanged, and its tail
    // is not zeroed either.
    if (size < length + silentTail)
        return;
    const size_t end = size - silentTail;
    for (size_t n = end - length; n < end; ++n)
        signal[n] *=
            0.5 + 0.5 * std::cos(kPi * static_cast<double>(n - (end - length)) / static_cast<double>(length));
    for (size_t n = end; n < size; ++n)
        signal[n] = 0;
}

void fadeTailToSilence(Signal& signal, double thresholdSteps, size_t length)
{
    // The last 40% of the region decays by a further 40 dB, exponentially like the hit itself, so
    // that a hit still ringing near the end of its region has died away before the region ends.
    const size_t decayStart = signal.size() - signal.size() * 2 / 5;
    // For 10000 samples, decayStart is 6000 and perSample is 10^(−2/4000), so the gain reaches
    // 0.01 at the last sample.
    const double perSample = std::pow(10.0, -40.0 / 20.0 / static_cast<double>(signal.size() - decayStart));
    double gain = 1.0;
    for (size_t n = decayStart; n < signal.size(); ++n)
    {
        signal[n] *= gain;
        gain *= perSample;
    }
    // The image stores round(x * 128): a magnitude below (steps - 0.5) / 128 rounds to fewer steps.
    const double threshold = (thresholdSteps - 0.5) / 128.0;
    size_t last = signal.size();
    // Finds the last sample at or above the threshold. With the default of 2 steps, the threshold
    // is 1.5/128 ≈ 0.0117.
    while (last > 0 && std::fabs(signal[last - 1]) < threshold)
        --last;
    for (size_t n = last; n < signal.size(); ++n)
    {
        const size_t k = n - last;
        signal[n] *= k < length
                         ? 0.5 + 0.5 * std::cos(kPi * static_cast<double>(k) / static_cast<double>(length))
                         : 0.0;
    }
}

void normalize(Signal& signal, double peak)
{
    double largest = 0;
    for (double x : signal)
        largest = std::max(largest, std::fabs(x));
    // An all-zero signal is left as it is, which avoids dividing by zero.
    if (largest <= 0)
        return;
    const double gain = peak / largest;
    for (double& x : signal)
        x *= gain;
}

void finishRegion(Signal& signal, size_t fadeInLength, size_t fadeOutLength, size_t leadIn)
{
    if (leadIn > 0)
    {
        // Delay the sound so that the region opens with silence (a reversed copy then ends in it).
        const size_t size = signal.size();
        // The insert followed by the resize keeps the length, so the last leadIn samples are
        // dropped.
        signal.insert(signal.begin(), leadIn, 0.0);
        signal.resize(size);
    }
    removeDc(signal);
    // A lead-in alone still calls fadeIn, with a length of at least 1, so the silence is written
    // and fadeIn never divides by zero.
    if (fadeInLength > 0 || leadIn > 0)
        fadeIn(signal, std::max<size_t>(fadeInLength, 1), leadIn);
    fadeOut(signal, fadeOutLength);
    limitTransients(signal);
}

void limitTransients(Signal& signal)
{
    double peak = 0;
    std::vector<double> magnitudes;
    magnitudes.reserve(signal.size());
    for (double x : signal)
    {
        peak = std::max(peak, std::fabs(x));
        magnitudes.push_back(std::fabs(x));
    }
    if (peak <= 0)
        return;
    // The level the loudest thousandth of the samples reaches.
    const size_t rank = magnitudes.size() - 1 - magnitudes.size() / 1000;
    std::nth_element(magnitudes.begin(), magnitudes.begin() + static_cast<long>(rank), magnitudes.end());
    const double loud = magnitudes[rank];

    constexpr double kCeiling = 0.98;
    constexpr double kKnee = 0.75;
    double gain = kCeiling / peak;
    // For example, with peak 1.0 and loud 0.2, the gain of 0.98 gives 0.196, which is below 0.55,
    // so the gain becomes min(1.96, 2.75) = 1.96.
    if (gain * loud < 0.55)
        gain = std::min(2.0 * gain, 0.55 / loud);
    for (double& x : signal)
    {
        const double y = x * gain;
        const double magnitude = std::fabs(y);
        // Above the knee, tanh maps the excess into the range 0.75 to 0.98, so magnitudes approach
        // 0.98 but never pass it.
        if (magnitude > kKnee)
        {
            const double limited =
                kKnee + (kCeiling - kKnee) * std::tanh((magnitude - kKnee) / (kCeiling - kKnee));
            x = y < 0 ? -limited : limited;
        }
        else
            x = y;
    }
    // Limiting leaves the peak below 0.98, so normalizing restores it to exactly kCeiling.
    normalize(signal, kCeiling);
}

} // namespace waverom
