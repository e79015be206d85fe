/*
 * Measures integrated loudness. Each channel is K-weighted through two biquads, and the squared
 * outputs are summed across channels sample by sample. That power is averaged over 400 ms blocks
 * that overlap by three quarters. An absolute gate at -70 LUFS comes first, then a relative gate
 * 10 LU below the mean of the blocks that passed it. The file also gives the sample peak and a
 * decibel conversion that bottoms out at -120.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace measure
{

namespace
{

// Transposed direct form II: z1 and z2 carry state from one sample to the next, so one Biquad must
// run a single channel in order.
struct Biquad
{
    // The defaults pass the signal through unchanged until a design function fills in
    // coefficients.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    double run(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K filter, designed for the sample rate from their analogue prototypes
// (a high shelf of about +4 dB above 1.5 kHz, then a high-pass at 38 Hz).
Biquad shelf(double rate)
{
    const double gainDb = 3.999843853973347;
    const double f0 = 1681.974450955533;
    const double q = 0.7071752369554196;
    // Prewarped corner for the bilinear transform, k = tan(pi·f0/rate), so the digital filter
    // keeps its corner at f0 at any sample rate.
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

Biquad highPass(double rate)
{
    const double f0 = 38.13547087602444;
    const double q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

// LUFS of a mean-square power, -0.691 + 10·log10(power): a power of 1 reads -0.691. Zero power
// reads kSilentLufs, which also keeps log10 away from 0.
double lufs(double power)
{
    return power > 0 ? -0.691 + 10.0 * std::log10(power) : kSilentLufs;
}

} // namespace

double integratedLoudness(const std::vector<const std::vector<float>*>& channels, double sampleRate)
{
    if (channels.empty() || channels[0]->empty())
        return kSilentLufs;
    // The first channel sets the length; a shorter channel adds power only over its own samples.
    const size_t length = channels[0]->size();
    // Squared K-weighted samples, summed over the channels.
    std::vector<double> power(length, 0.0);
    for (const std::vector<float>* channel : channels)
    {
        // Fresh filters for each channel, so no filter state passes from one channel into the
        // next.
        Biquad a = shelf(sampleRate);
        Biquad b = highPass(sampleRate);
        for (size_t i = 0; i < length && i < channel->size(); ++i)
        {
            const double y = b.run(a.run((*channel)[i]));
            power[i] += y * y;
        }
    }
    // 400 ms blocks advancing by a quarter block: at 48 kHz that is 19200 samples stepping by
    // 4800, a 75 % overlap.
    const size_t block = static_cast<size_t>(std::lround(0.4 * sampleRate));
    const size_t step = block / 4;
    std::vector<double> blocks;
    // A signal no longer than one block becomes a single block averaged over its actual length.
    if (length <= block)
    {
        double sum = 0;
        for (double p : power)
            sum += p;
        blocks.push_back(sum / static_cast<double>(length));
    }
    else
    {
        // Running sums give each block's mean power.
        std::vector<double> prefix(length + 1, 0.0);
        for (size_t i = 0; i < length; ++i)
            prefix[i + 1] = prefix[i] + power[i];
        // Only whole blocks are formed, so samples after the last whole block's end are not
        // measured.
        for (size_t start = 0; start + block <= length; start += step)
            blocks.push_back((prefix[start + block] - prefix[start]) / static_cast<double>(block));
    }
    // Mean power of the blocks whose loudness is strictly above the gate; 0 when no block passes.
    auto gatedMean = [&](double gateLufs)
    {
        double sum = 0;
        int count = 0;
        for (double p : blocks)
            if (lufs(p) > gateLufs)
            {
                sum += p;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0)
        return kSilentLufs;
    // Relative gate 10 LU under the loudness of the absolutely gated mean: a mean of -20 LUFS
    // keeps the blocks above -30 LUFS.
    return lufs(gatedMean(lufs(absolute) - 10.0));
}

double samplePeak(const std::vector<const std::vector<float>*>& channels)
{
    // Starts at 0, so empty channels give a peak of 0.
    double peak = 0;
    for (const std::vector<float>* channel : channels)
        for (float v : *channel)
            peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

double decibels(double ratio)
{
    // Ratios at or below 1e-6 read -120; 0.5 reads about -6.02 dB and 2 about +6.02 dB.
    return ratio > 1e-6 ? 20.0 * std::log10(ratio) : -120.0;
}

} // namespace measure
