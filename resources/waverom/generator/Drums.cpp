#include "SampledSounds.h"

#include <cmath>

namespace waverom
{
namespace
{

// Mode ratios of an ideal circular membrane (Bessel zeros relative to the (0,1) mode).
constexpr double kMembrane[] = {1.0, 1.594, 2.136, 2.296, 2.653, 2.918, 3.156, 3.501};

// Adds a noise burst, shaped by an attack of `attack` seconds and an exponential decay of `tau`
// seconds, band-limited by a high-pass and a low-pass.
void addNoise(Signal& s, Random& random, double level, double attack, double tau, double highpass,
              double lowpass, size_t start = 0)
{
    Signal noise(s.size(), 0.0);
    for (size_t n = start; n < s.size(); ++n)
    {
        const double t = seconds(n - start);
        const double envelope = (1.0 - std::exp(-t / attack)) * std::exp(-t / tau);
        noise[n] = random.bipolar() * envelope;
    }
    if (highpass > 0)
    {
        filter(noise, Biquad::highpass(highpass, 0.7));
        filter(noise, Biquad::highpass(highpass, 0.7));
    }
    if (lowpass > 0)
        filter(noise, Biquad::lowpass(lowpass, 0.7));
    for (size_t n = 0; n < s.size(); ++n)
        s[n] += level * noise[n];
}

// A membrane: its modes with amplitudes falling by mode order and a slight downward glide of the
// fundamental right after the strike (tension modulation).
void addMembrane(Signal& s, double fundamental, double t60, double glide, int modes, double brightness)
{
    for (int k = 0; k < modes; ++k)
    {
        const double f = fundamental * kMembrane[k];
        const double amplitude = std::pow(brightness, k) * (k == 0 ? 1.0 : 0.8);
        const double decay = t60 * (1.0 - 0.08 * k);
        double phase = 0;
        const double factor = std::exp(std::log(0.001) / (decay * kRate));
        double envelope = amplitude;
        for (size_t n = 0; n < s.size(); ++n)
        {
            const double t = seconds(n);
            phase += 2.0 * kPi * f * (1.0 + glide * std::exp(-t / 0.04)) / kRate;
            s[n] += envelope * std::sin(phase);
            envelope *= factor;
        }
    }
}

} // namespace

Signal bassDrum(size_t length)
{
    Signal s(length, 0.0);
    Random random(205);
    // The batter head: a sine whose pitch falls quickly from the strike to the head's own tuning.
    double phase = 0;
    for (size_t n = 0; n < length; ++n)
    {
        const double t = seconds(n);
        const double f = 52.0 + 110.0 * std::exp(-t / 0.025);
        phase += 2.0 * kPi * f / kRate;
        s[n] = std::sin(phase) * std::exp(-t / 0.085) * (1.0 - std::exp(-t / 0.0008));
    }
    addMode(s, 0, 52.0 * 1.594, 0.12, 0.12);
    addMode(s, 0, 52.0 * 2.136, 0.06, 0.08);
    // The beater's click.
    addNoise(s, random, 0.35, 0.0002, 0.0015, 200.0, 3500.0);
    finishRegion(s, 4, 1600);
    fadeTailToSilence(s);
    return s;
}

Signal acousticSnare(size_t length, size_t leadIn)
{
    Signal s(length, 0.0);
    Random random(206);
    addMembrane(s, 190.0, 0.22, 0.06, 8, 0.8);
    // The snare wires: bright noise that rattles a little longer than the shell.
    addNoise(s, random, 2.2, 0.0006, 0.05, 1800.0, 9500.0);
    // The stick.
    addNoise(s, random, 1.0, 0.0001, 0.0012, 2500.0, 0.0);
    finishRegion(s, 4, 1800, leadIn);
    fadeTailToSilence(s);
    return s;
}

Signal tightSnare(size_t length)
{
    Signal s(length, 0.0);
    Random random(207);
    addMembrane(s, 285.0, 0.11, 0.04, 6, 0.7);
    addNoise(s, random, 2.0, 0.0004, 0.028, 2600.0, 12000.0);
    addNoise(s, random, 1.2, 0.0001, 0.0008, 3000.0, 0.0);
    finishRegion(s, 4, 900);
    fadeTailToSilence(s);
    return s;
}

Signal electronicSnare(size_t length)
{
    Signal s(length, 0.0);
    Random random(208);
    // A swept tone body with its second harmonic, as an analogue snare circuit makes it.
    double phase = 0;
    for (size_t n = 0; n < length; ++n)
    {
        const double t = seconds(n);
        phase += 2.0 * kPi * (180.0 + 80.0 * std::exp(-t / 0.012)) / kRate;
        s[n] = (std::sin(phase) + 0.3 * std::sin(2.0 * phase)) * std::exp(-t / 0.03);
    }
    Signal noise(length, 0.0);
    for (size_t n = 0; n < length; ++n)
        noise[n] = random.bipolar() * std::exp(-seconds(n) / 0.045);
    filter(noise, Biquad::bandpass(5200.0, 0.6));
    filter(noise, Biquad::highpass(1500.0, 0.7));
    for (size_t n = 0; n < length; ++n)
        s[n] += 2.5 * noise[n];
    finishRegion(s, 4, 900);
    fadeTailToSilence(s);
    return s;
}

Signal rimShot(size_t length)
{
    Signal s(length, 0.0);
    Random random(209);
    // The stick across the rim: a few stiff, quickly damped modes of rim and shell.
    const double modes[][3] = {{520, 1.0, 0.06},  {1185, 0.7, 0.045},  {1730, 0.6, 0.04},
                               {2650, 0.4, 0.03}, {3960, 0.25, 0.025}, {5400, 0.15, 0.02}};
    for (const auto& m : modes)
        addMode(s, 0, m[0], m[1], m[2], random.range(0.0, 2.0 * kPi));
    addNoise(s, random, 1.2, 0.0001, 0.0015, 1500.0, 0.0);
    finishRegion(s, 4, 700);
    fadeTailToSilence(s);
    return s;
}

Signal acousticTom(size_t length, size_t leadIn)
{
    Signal s(length, 0.0);
    Random random(210);
    addMembrane(s, 138.0, 0.3, 0.12, 5, 0.6);
    addNoise(s, random, 0.5, 0.0002, 0.004, 800.0, 6000.0);
    finishRegion(s, 4, 2500, leadIn);
    fadeTailToSilence(s);
    return s;
}

Signal hiHat(size_t length)
{
    Signal s(length, 0.0);
    Random random(211);
    // Six detuned square waves at inharmonic ratios give the metallic clang, shaped by band-pass
    // filtering; noise adds the sizzle of the two plates.
    double phases[6] = {};
    double frequencies[6];
    for (double& f : frequencies)
        f = random.range(310.0, 920.0);
    Signal metal(length, 0.0);
    for (size_t n = 0; n < length; ++n)
    {
        double sum = 0;
        for (int k = 0; k < 6; ++k)
        {
            phases[k] += frequencies[k] / kRate;
            phases[k] -= std::floor(phases[k]);
            sum += phases[k] < 0.5 ? 1.0 : -1.0;
        }
        metal[n] = sum * std::exp(-seconds(n) / 0.022);
    }
    filter(metal, Biquad::bandpass(8500.0, 1.2));
    filter(metal, Biquad::highpass(6000.0, 0.7));
    for (size_t n = 0; n < length; ++n)
        s[n] = metal[n];
    addNoise(s, random, 0.9, 0.0002, 0.018, 7000.0, 0.0);
    finishRegion(s, 4, 600);
    fadeTailToSilence(s);
    return s;
}

Signal crashCymbal(size_t length)
{
    Signal s(length, 0.0);
    Random random(212);
    // Hundreds of plate modes spread logarithmically; higher modes are weaker and shorter.
    for (int k = 0; k < 220; ++k)
    {
        const double f = 350.0 * std::pow(15000.0 / 350.0, random.uniform());
        const double amplitude = random.range(0.3, 1.0) * std::pow(f / 1000.0, -0.25);
        const double t60 = random.range(0.5, 1.6) * std::pow(1000.0 / f, 0.35);
        addMode(s, 0, f, amplitude * 0.08, t60, random.range(0.0, 2.0 * kPi));
    }
    // The wash after the crash and the stick's impact.
    addNoise(s, random, 0.5, 0.002, 0.35, 3000.0, 14000.0);
    addNoise(s, random, 0.6, 0.0002, 0.006, 2000.0, 0.0);
    finishRegion(s, 4, 9000);
    fadeTailToSilence(s);
    return s;
}

Signal rideCymbal(size_t length)
{
    Signal s(length, 0.0);
    Random random(213);
    // The bell's ping on top of a long, dense shimmer.
    const double bell[][2] = {{640, 1.0}, {1510, 0.6}, {2370, 0.5}, {3410, 0.35}, {4890, 0.2}};
    for (const auto& b : bell)
        addMode(s, 0, b[0], 0.25 * b[1], 1.4, random.range(0.0, 2.0 * kPi));
    for (int k = 0; k < 140; ++k)
    {
        const double f = 2000.0 * std::pow(6.0, random.uniform());
        addMode(s, 0, f, 0.05 * random.range(0.3, 1.0), random.range(0.7, 1.6), random.range(0.0, 2.0 * kPi));
    }
    addNoise(s, random, 0.45, 0.0001, 0.002, 3000.0, 0.0);
    addNoise(s, random, 0.12, 0.002, 0.25, 5000.0, 0.0);
    finishRegion(s, 4, 5000);
    fadeTailToSilence(s);
    return s;
}

} // namespace waverom
