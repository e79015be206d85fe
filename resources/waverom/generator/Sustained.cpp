#include "SampledSounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace waverom
{
namespace
{

// Fade lengths of the regions that are one-shots and loops at once: short enough that the loop
// only breathes once per pass, long enough that the one-shot starts and ends without a click.
constexpr size_t kSustainFade = 420;

// A harmonic tone whose fundamental follows `frequency` (Hz per sample); harmonic h has the phase
// h times the fundamental's and the amplitude gain(h, its frequency, sample index). Voices of an
// ensemble start at different phases so that their harmonics do not line up at the start.
using HarmonicGain = std::function<double(int, double, size_t)>;

Signal harmonicTone(const Signal& frequency, const HarmonicGain& gain, double startPhase = 0.0)
{
    Signal s(frequency.size(), 0.0);
    double phase = startPhase;
    for (size_t n = 0; n < frequency.size(); ++n)
    {
        phase += 2.0 * kPi * frequency[n] / kRate;
        if (phase > 2.0 * kPi)
            phase -= 2.0 * kPi;
        double sum = 0;
        for (int h = 1;; ++h)
        {
            const double f = h * frequency[n];
            if (f >= kTopFrequency)
                break;
            const double g = gain(h, f, n);
            if (g != 0.0)
                sum += g * std::sin(h * phase);
        }
        s[n] = sum;
    }
    return s;
}

// Vibrato around kRoot: depth in cents, rate in Hz, fading in after `delay` seconds; `detune`
// shifts the whole voice.
Signal pitchCurve(size_t length, double depthCents, double rate, double delay, double phase,
                  double detuneCents)
{
    Signal f(length);
    for (size_t n = 0; n < length; ++n)
    {
        const double t = seconds(n);
        const double onset = t < delay ? 0.0 : std::min(1.0, (t - delay) / 0.25);
        const double cents = detuneCents + depthCents * onset * std::sin(2.0 * kPi * rate * t + phase);
        f[n] = kRoot * centsToRatio(cents);
    }
    return f;
}

// A resonance of width `bandwidth` Hz around `centre`, as a gain on a partial of frequency f.
double resonance(double f, double centre, double bandwidth)
{
    const double x = (f - centre) / (bandwidth * 0.5);
    return 1.0 / std::sqrt(1.0 + x * x);
}

// The violin family's body: air and wood resonances below 600 Hz, the bridge hill around 2.5 kHz,
// and a fall-off above it.
double violinBody(double f)
{
    const double gain = 0.25 + 0.9 * resonance(f, 280.0, 40.0) + 0.8 * resonance(f, 460.0, 60.0) +
                        0.6 * resonance(f, 540.0, 70.0) + 0.5 * resonance(f, 1000.0, 300.0) +
                        1.1 * resonance(f, 2600.0, 1400.0);
    return gain / (1.0 + std::pow(f / 5000.0, 4.0));
}

// Noise through a set of band-passes, for breath and bow hair.
Signal shapedNoise(size_t length, Random& random, std::initializer_list<std::array<double, 3>> bands)
{
    Signal white(length);
    for (double& x : white)
        x = random.bipolar();
    Signal out(length, 0.0);
    for (const auto& band : bands)
    {
        Signal part = white;
        filter(part, Biquad::bandpass(band[0], band[1]));
        for (size_t n = 0; n < length; ++n)
            out[n] += band[2] * part[n];
    }
    return out;
}

void mix(Signal& s, const Signal& other, double level)
{
    for (size_t n = 0; n < s.size() && n < other.size(); ++n)
        s[n] += level * other[n];
}

// A bowed string's Helmholtz motion (harmonics falling as 1/h, with the bow's comb) through the
// body; vibrato makes the partials move through the body's resonances.
Signal bowedVoice(size_t length, double detuneCents, double vibratoRate, double vibratoPhase,
                  double vibratoDelay, double startPhase = 0.0)
{
    const Signal frequency = pitchCurve(length, 14.0, vibratoRate, vibratoDelay, vibratoPhase, detuneCents);
    const double bowPosition = 0.11;
    return harmonicTone(
        frequency,
        [&](int h, double f, size_t)
        { return (0.35 + 0.65 * std::fabs(std::sin(kPi * h * bowPosition))) / h * violinBody(f); },
        startPhase);
}

Signal ensemble(size_t length)
{
    Signal s(length, 0.0);
    mix(s, bowedVoice(length, -6.0, 5.3, 0.0, 0.0, 0.0), 1.0);
    mix(s, bowedVoice(length, 1.0, 5.8, 2.1, 0.0, 2.3), 1.0);
    mix(s, bowedVoice(length, 5.0, 6.2, 4.2, 0.0, 4.1), 1.0);
    return s;
}

Signal bowNoise(size_t length, Random& random)
{
    return shapedNoise(length, random, {{kRoot, 6.0, 1.0}, {2600.0, 0.8, 0.8}, {6000.0, 0.7, 0.4}});
}

// The attack waves: the tone swells in over `rise` seconds and dies away over `fall`, while the
// onset noise (bow scratch or breath chiff) decays faster still, so the region ends in silence.
void shapeAttack(Signal& tone, const Signal& noise, double rise, double fall, double noiseLevel,
                 double noiseDecay)
{
    for (size_t n = 0; n < tone.size(); ++n)
    {
        const double t = seconds(n);
        const double swell = (1.0 - std::exp(-t / rise)) * std::exp(-t / fall);
        tone[n] = tone[n] * swell + noise[n] * noiseLevel * std::exp(-t / noiseDecay);
    }
}

} // namespace

Signal bowedString(size_t length)
{
    Random random(221);
    Signal s = bowedVoice(length, 0.0, 5.6, 0.0, 0.12);
    const Signal noise = bowNoise(length, random);
    for (size_t n = 0; n < length; ++n)
    {
        const double t = seconds(n);
        // The bow bites with a short scratch, then the tone settles.
        const double attack = 1.0 - std::exp(-t / 0.03);
        const double scratch = std::exp(-t / 0.035);
        s[n] = s[n] * attack * (1.0 + 0.1 * scratch) + noise[n] * (0.02 + 0.25 * scratch);
    }
    finishRegion(s, 16, 2600);
    return s;
}

Signal stringAttack(size_t length)
{
    Random random(222);
    Signal s = ensemble(length);
    shapeAttack(s, bowNoise(length, random), 0.012, 0.04, 0.6, 0.018);
    finishRegion(s, 8, 1200);
    return s;
}

Signal stringSustain(size_t length)
{
    Random random(223);
    Signal s = ensemble(length);
    const Signal noise = bowNoise(length, random);
    for (size_t n = 0; n < length; ++n)
    {
        // The bows' pressure wanders a little.
        const double t = seconds(n);
        s[n] = s[n] * (1.0 + 0.05 * std::sin(2.0 * kPi * 1.3 * t)) + 0.05 * noise[n];
    }
    finishRegion(s, kSustainFade, kSustainFade);
    return s;
}

Signal trumpet(size_t length)
{
    Random random(228);
    // Loudness rises with a slight overshoot; the brighter harmonics grow faster than the low
    // ones, the brass player's crescendo in miniature. The bell favours the region around 1.3 kHz.
    Signal loudness(length);
    for (size_t n = 0; n < length; ++n)
    {
        const double t = seconds(n);
        loudness[n] = (1.0 - std::exp(-t / 0.018)) * (1.0 + 0.15 * std::exp(-t / 0.06)) * (1.0 - 0.1 * t);
    }
    Signal frequency(length);
    for (size_t n = 0; n < length; ++n)
    {
        const double t = seconds(n);
        const double scoop = -30.0 * std::exp(-t / 0.02);
        const double vibrato = t > 0.2 ? 8.0 * std::sin(2.0 * kPi * 5.0 * (t - 0.2)) : 0.0;
        frequency[n] = kRoot * centsToRatio(scoop + vibrato);
    }
    Signal s = harmonicTone(frequency,
                            [&](int h, double f, size_t n)
                            {
                                const double l = std::max(loudness[n], 0.0);
                                const double bell = 0.35 + resonance(f, 1300.0, 1400.0);
                                return std::pow(l, 1.0 + 0.3 * (h - 1)) * std::pow(h, -0.3) * bell /
                                       (1.0 + std::pow(f / 4500.0, 4.0));
                            });
    const Signal lips = shapedNoise(length, random, {{1500.0, 1.0, 1.0}, {4000.0, 1.0, 0.5}});
    for (size_t n = 0; n < length; ++n)
        s[n] += lips[n] * 0.08 * std::exp(-seconds(n) / 0.03);
    finishRegion(s, 8, 2000);
    return s;
}

namespace
{

// An end-blown bamboo flute: a strong fundamental, a breathy second harmonic, and a lot of wind
// noise, partly tuned by the bore's resonances.
Signal shakuhachiTone(size_t length, Random& random, double breath)
{
    Signal frequency(length);
    for (size_t n = 0; n < length; ++n)
    {
        const double t = seconds(n);
        frequency[n] = kRoot * centsToRatio(16.0 * std::sin(2.0 * kPi * 4.2 * t));
    }
    static constexpr double kPartials[] = {0, 1.0, 0.35, 0.12, 0.06, 0.03, 0.015};
    Signal s = harmonicTone(frequency, [&](int h, double, size_t) { return h < 7 ? kPartials[h] : 0.0; });
    const Signal wind =
        shapedNoise(length, random, {{kRoot, 25.0, 2.5}, {2.0 * kRoot, 25.0, 1.2}, {3000.0, 0.7, breath}});
    for (size_t n = 0; n < length; ++n)
    {
        // Breath pressure swells with the vibrato.
        const double t = seconds(n);
        s[n] = s[n] * (1.0 + 0.12 * std::sin(2.0 * kPi * 4.2 * t)) + wind[n];
    }
    return s;
}

// A stopped pipe of the pan flute: odd harmonics, a clean tone, a little air.
Signal panFluteTone(size_t length, Random& random, double breath)
{
    const Signal frequency = pitchCurve(length, 7.0, 4.8, 0.15, 0.0, 0.0);
    static constexpr double kPartials[] = {0, 1.0, 0.05, 0.15, 0.02, 0.06, 0.01, 0.02};
    Signal s = harmonicTone(frequency, [&](int h, double, size_t) { return h < 8 ? kPartials[h] : 0.0; });
    const Signal air = shapedNoise(length, random, {{kRoot, 30.0, 1.5}, {4500.0, 0.8, breath}});
    mix(s, air, 1.0);
    return s;
}

} // namespace

Signal shakuhachiAttack(size_t length)
{
    Random random(229);
    Signal s = shakuhachiTone(length, random, 0.2);
    const Signal chiff = shapedNoise(length, random, {{3500.0, 0.8, 1.0}, {1200.0, 1.5, 0.6}});
    shapeAttack(s, chiff, 0.015, 0.045, 0.9, 0.02);
    finishRegion(s, 8, 1000);
    return s;
}

Signal shakuhachiSustain(size_t length)
{
    Random random(230);
    Signal s = shakuhachiTone(length, random, 0.15);
    finishRegion(s, kSustainFade, kSustainFade);
    return s;
}

Signal panFluteAttack(size_t length)
{
    Random random(231);
    Signal s = panFluteTone(length, random, 0.05);
    const Signal chiff = shapedNoise(length, random, {{2500.0, 1.0, 1.0}, {kRoot * 3.0, 8.0, 0.8}});
    shapeAttack(s, chiff, 0.01, 0.05, 0.7, 0.012);
    finishRegion(s, 8, 1000);
    return s;
}

Signal panFluteSustain(size_t length)
{
    Random random(232);
    Signal s = panFluteTone(length, random, 0.06);
    finishRegion(s, kSustainFade, kSustainFade);
    return s;
}

Signal voiceChoir(size_t length)
{
    Random random(233);
    // Three voices singing "ah": a glottal source falling about 6 dB per octave per harmonic,
    // through the vowel's five formants (centre Hz, bandwidth Hz, gain).
    static constexpr double kFormants[][3] = {
        {800, 90, 1.0}, {1150, 100, 0.63}, {2800, 160, 0.2}, {3400, 180, 0.12}, {4950, 220, 0.04}};
    auto vowel = [](double f)
    {
        // The chest and the open throat keep the fundamental strong under the first formant.
        double gain = 0.004 + 0.45 * resonance(f, 420.0, 400.0);
        for (const auto& formant : kFormants)
            gain += formant[2] * resonance(f, formant[0], formant[1]);
        return gain;
    };
    Signal s(length, 0.0);
    const double detunes[] = {-7.0, 0.0, 6.0};
    const double rates[] = {5.1, 5.4, 4.9};
    for (int v = 0; v < 3; ++v)
    {
        const Signal frequency = pitchCurve(length, 18.0, rates[v], 0.05, v * 2.0, detunes[v]);
        mix(s,
            harmonicTone(
                frequency, [&](int h, double f, size_t) { return vowel(f) / h; }, v * 2.3),
            1.0);
    }
    const Signal breath =
        shapedNoise(length, random, {{800.0, 8.0, 1.0}, {1150.0, 10.0, 0.6}, {2800.0, 10.0, 0.3}});
    mix(s, breath, 0.12);
    finishRegion(s, kSustainFade, kSustainFade);
    return s;
}

Signal whiteNoise(size_t length)
{
    Random random(234);
    Signal s(length);
    for (double& x : s)
        x = random.bipolar();
    finishRegion(s, 32, 96);
    return s;
}

} // namespace waverom
