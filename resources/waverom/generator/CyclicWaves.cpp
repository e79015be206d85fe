#include "CyclicWaves.h"

#include "Dsp.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace waverom
{
namespace
{

// ---- Spectrum building blocks -------------------------------------------------------------------

double harmonic(int h)
{
    return static_cast<double>(h);
}

Spectrum powerLaw(double slope)
{
    Spectrum s{};
    for (int h = 1; h <= kMaxHarmonic; ++h)
        s[h] = std::pow(harmonic(h), -slope);
    return s;
}

Spectrum partials(std::initializer_list<std::pair<int, double>> list)
{
    Spectrum s{};
    for (const auto& [h, amplitude] : list)
        s[h] += amplitude;
    return s;
}

// Low-pass of the given order (in 6 dB/octave steps) with an optional resonant bump at the cutoff.
void lowpass(Spectrum& s, double cutoff, double order, double resonanceDb = 0.0)
{
    for (int h = 1; h <= kMaxHarmonic; ++h)
    {
        const double ratio = harmonic(h) / cutoff;
        double gain = 1.0 / std::sqrt(1.0 + std::pow(ratio, 2.0 * order));
        if (resonanceDb != 0.0)
        {
            const double distance = std::log2(ratio) / 0.25;
            gain *= 1.0 + (dbToGain(resonanceDb) - 1.0) * std::exp(-0.5 * distance * distance);
        }
        s[h] *= gain;
    }
}

// A resonance (or, with a negative gain, an anti-resonance) centred on harmonic `centre`.
void formant(Spectrum& s, double centre, double widthOctaves, double gainDb)
{
    const double peak = dbToGain(gainDb);
    for (int h = 1; h <= kMaxHarmonic; ++h)
    {
        const double distance = std::log2(harmonic(h) / centre) / widthOctaves;
        s[h] *= 1.0 + (peak - 1.0) * std::exp(-0.5 * distance * distance);
    }
}

// The comb of a string excited (or picked up) at fraction `position` of its length: harmonics
// with a node there vanish.
void comb(Spectrum& s, double position, double depth)
{
    for (int h = 1; h <= kMaxHarmonic; ++h)
        s[h] *= (1.0 - depth) + depth * std::fabs(std::sin(kPi * harmonic(h) * position));
}

void evenGain(Spectrum& s, double gain, int from = 1)
{
    for (int h = 2; h <= kMaxHarmonic; h += 2)
        if (h >= from)
            s[h] *= gain;
}

// Irregular gains in the manner of a resonant body: a fixed pseudo-random +-`depthDb` per harmonic.
void ripple(Spectrum& s, uint64_t seed, double depthDb)
{
    Random random(seed);
    double previous = 0;
    for (int h = 1; h <= kMaxHarmonic; ++h)
    {
        // Neighbouring harmonics share part of their gain, as they share a body resonance.
        const double value = 0.55 * previous + 0.45 * random.bipolar();
        previous = value;
        s[h] *= dbToGain(depthDb * value * 1.6);
    }
}

void add(Spectrum& s, const Spectrum& other, double gain)
{
    for (int h = 1; h <= kMaxHarmonic; ++h)
        s[h] += gain * other[h];
}

// Organ registration on the stops that sound at or above the key's pitch: 8', 4', 2 2/3', 2',
// 1 3/5', 1 1/3' and 1' are harmonics 1, 2, 3, 4, 5, 6 and 8. Drawbar steps are 3 dB apart.
Spectrum drawbars(std::initializer_list<int> levels)
{
    static constexpr int kHarmonics[] = {1, 2, 3, 4, 5, 6, 8};
    Spectrum s{};
    int index = 0;
    for (int level : levels)
    {
        if (level > 0)
            s[kHarmonics[index]] += dbToGain(-3.0 * (8 - level));
        ++index;
    }
    return s;
}

// The sidebands of a simple frequency modulation with equal carrier and modulator frequencies.
Spectrum fmSpectrum(double index)
{
    Spectrum s{};
    for (int k = -kMaxHarmonic; k <= kMaxHarmonic; ++k)
    {
        const int h = std::abs(1 + k);
        if (h == 0 || h > kMaxHarmonic)
            continue;
        s[h] += std::fabs(std::cyl_bessel_j(std::abs(k), index));
    }
    return s;
}

// ---- Instrument models --------------------------------------------------------------------------

enum class Model
{
    FrenchHorn,
    Brass,
    Trumpet,
    String,
    StringPad,
    Violin,
    Orchestra,
    Piano,
    ElGrand,
    EPiano,
    Clavi,
    Harpsichord,
    Vibe,
    AGuitar,
    FGuitar,
    Strat,
    AcBass,
    DigiBass,
    PickBass,
    RoundBass,
    Fretless,
    PullBass,
    SlapBass,
    SynthBass,
    Flute,
    Panflute,
    Harmonica,
    Clarinet,
    Oboe,
    Shakuhachi,
    Glocken,
    Tine,
    Harp,
    Marimba,
    Xylophone,
    Kalimba,
    ETom,
    LogDrum,
    SteelDrum,
    Bell,
    OrientalBell,
    TubeBell,
    Koto,
    Sitar,
    JazzOrgan,
    RockOrgan,
    DrawBar,
    PipeOrgan,
    Accordion,
    Voice,
    MelloPad,
    SynthSolo,
    Synth
};

// model, the number in the name (Piano "2"), and which repetition of the same name within its
// group this is (0 for the first).
struct Entry
{
    Model model;
    int type;
    int repeat;
};

// Waveforms 41..204 in order.
constexpr Entry kEntries[] = {
    // Low frequency group, 41..75: the body of the sound.
    {Model::FrenchHorn, 0, 0},
    {Model::String, 0, 0},
    {Model::String, 0, 1},
    {Model::StringPad, 0, 0},
    {Model::Piano, 1, 0},
    {Model::ElGrand, 0, 0},
    {Model::EPiano, 1, 0},
    {Model::EPiano, 2, 0},
    {Model::EPiano, 3, 0},
    {Model::Clavi, 0, 0},
    {Model::Vibe, 0, 0},
    {Model::AGuitar, 0, 0},
    {Model::FGuitar, 0, 0},
    {Model::FGuitar, 0, 1},
    {Model::AcBass, 0, 0},
    {Model::AcBass, 0, 1},
    {Model::DigiBass, 1, 0},
    {Model::PickBass, 0, 0},
    {Model::DigiBass, 2, 0},
    {Model::RoundBass, 0, 0},
    {Model::Fretless, 0, 0},
    {Model::Fretless, 0, 1},
    {Model::Flute, 0, 0},
    {Model::Panflute, 0, 0},
    {Model::Harmonica, 0, 0},
    {Model::Glocken, 0, 0},
    {Model::Tine, 0, 0},
    {Model::Harp, 0, 0},
    {Model::Marimba, 0, 0},
    {Model::ETom, 0, 0},
    {Model::LogDrum, 0, 0},
    {Model::JazzOrgan, 1, 0},
    {Model::MelloPad, 0, 0},
    {Model::SynthSolo, 0, 0},
    {Model::Synth, 2, 0},
    // Mid frequency group, 76..146.
    {Model::FrenchHorn, 0, 0},
    {Model::FrenchHorn, 0, 1},
    {Model::Brass, 0, 0},
    {Model::Brass, 0, 1},
    {Model::Brass, 0, 2},
    {Model::Brass, 0, 3},
    {Model::Trumpet, 0, 0},
    {Model::Trumpet, 0, 1},
    {Model::Violin, 0, 0},
    {Model::String, 0, 0},
    {Model::Piano, 1, 0},
    {Model::Piano, 2, 0},
    {Model::Piano, 3, 0},
    {Model::Piano, 2, 1},
    {Model::Piano, 3, 1},
    {Model::Piano, 4, 0},
    {Model::Piano, 4, 1},
    {Model::ElGrand, 0, 0},
    {Model::EPiano, 1, 0},
    {Model::EPiano, 2, 0},
    {Model::EPiano, 2, 1},
    {Model::Clavi, 0, 0},
    {Model::Harpsichord, 0, 0},
    {Model::Vibe, 0, 0},
    {Model::AGuitar, 0, 0},
    {Model::FGuitar, 0, 0},
    {Model::Strat, 0, 0},
    {Model::Strat, 0, 1},
    {Model::AcBass, 0, 0},
    {Model::PullBass, 0, 0},
    {Model::PullBass, 0, 1},
    {Model::RoundBass, 0, 0},
    {Model::SlapBass, 0, 0},
    {Model::SlapBass, 0, 1},
    {Model::SlapBass, 0, 2},
    {Model::Fretless, 0, 0},
    {Model::Fretless, 0, 1},
    {Model::SynthBass, 0, 0},
    {Model::SynthBass, 0, 1},
    {Model::Harmonica, 0, 0},
    {Model::Clarinet, 0, 0},
    {Model::Clarinet, 0, 1},
    {Model::Oboe, 0, 0},
    {Model::Oboe, 0, 1},
    {Model::Shakuhachi, 0, 0},
    {Model::OrientalBell, 0, 0},
    {Model::OrientalBell, 0, 1},
    {Model::Bell, 0, 0},
    {Model::Koto, 0, 0},
    {Model::Sitar, 0, 0},
    {Model::ETom, 0, 0},
    {Model::LogDrum, 0, 0},
    {Model::LogDrum, 0, 1},
    {Model::SteelDrum, 0, 0},
    {Model::SteelDrum, 0, 1},
    {Model::Voice, 1, 0},
    {Model::Voice, 2, 0},
    {Model::Accordion, 0, 0},
    {Model::Accordion, 0, 1},
    {Model::JazzOrgan, 2, 0},
    {Model::RockOrgan, 1, 0},
    {Model::DrawBar, 1, 0},
    {Model::DrawBar, 2, 0},
    {Model::PipeOrgan, 1, 0},
    {Model::PipeOrgan, 2, 0},
    {Model::RockOrgan, 2, 0},
    {Model::SynthSolo, 0, 0},
    {Model::SynthSolo, 0, 1},
    {Model::Synth, 2, 0},
    {Model::Synth, 2, 1},
    {Model::Synth, 3, 0},
    // Hi-mid frequency group, 147..190.
    {Model::Brass, 0, 0},
    {Model::Brass, 0, 1},
    {Model::Orchestra, 0, 0},
    {Model::Piano, 1, 0},
    {Model::Piano, 4, 0},
    {Model::EPiano, 1, 0},
    {Model::EPiano, 1, 1},
    {Model::EPiano, 2, 0},
    {Model::EPiano, 3, 0},
    {Model::Clavi, 0, 0},
    {Model::Harpsichord, 0, 0},
    {Model::Harpsichord, 0, 1},
    {Model::Vibe, 0, 0},
    {Model::DigiBass, 1, 0},
    {Model::DigiBass, 2, 0},
    {Model::DigiBass, 2, 1},
    {Model::PickBass, 0, 0},
    {Model::Glocken, 0, 0},
    {Model::Glocken, 0, 1},
    {Model::Tine, 0, 0},
    {Model::Tine, 0, 1},
    {Model::Tine, 0, 2},
    {Model::TubeBell, 0, 0},
    {Model::TubeBell, 0, 1},
    {Model::TubeBell, 0, 2},
    {Model::Xylophone, 0, 0},
    {Model::Xylophone, 0, 1},
    {Model::Harp, 0, 0},
    {Model::Koto, 0, 0},
    {Model::Sitar, 0, 0},
    {Model::Sitar, 0, 1},
    {Model::Kalimba, 0, 0},
    {Model::Kalimba, 0, 1},
    {Model::Kalimba, 0, 2},
    {Model::LogDrum, 0, 0},
    {Model::SteelDrum, 0, 0},
    {Model::PipeOrgan, 3, 0},
    {Model::PipeOrgan, 3, 1},
    {Model::Synth, 1, 0},
    {Model::Synth, 2, 0},
    {Model::Synth, 3, 0},
    {Model::Synth, 3, 1},
    {Model::Synth, 4, 0},
    {Model::Synth, 4, 1},
    // Hi frequency group, 191..204: attack layers.
    {Model::Clavi, 0, 0},
    {Model::DigiBass, 1, 0},
    {Model::DigiBass, 1, 1},
    {Model::PickBass, 0, 0},
    {Model::PickBass, 0, 1},
    {Model::RoundBass, 0, 0},
    {Model::RoundBass, 0, 1},
    {Model::Harmonica, 0, 0},
    {Model::Harmonica, 0, 1},
    {Model::Harp, 0, 0},
    {Model::Koto, 0, 0},
    {Model::Sitar, 0, 0},
    {Model::Marimba, 0, 0},
    {Model::Synth, 1, 0},
};
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == kCyclicCount - 40);

// The instrument's own spectral shape; `type` and `repeat` pick variants.
Spectrum instrument(const Entry& entry)
{
    const int t = entry.type;
    const double r = entry.repeat;
    Spectrum s{};
    switch (entry.model)
    {
    case Model::FrenchHorn:
        s = powerLaw(0.6);
        lowpass(s, 4.0 + 1.5 * r, 2.0);
        formant(s, 2.0, 0.6, 4.0);
        break;
    case Model::Brass:
        s = powerLaw(0.5);
        lowpass(s, 8.0 + 3.0 * r, 2.0);
        formant(s, 3.0 + r, 0.7, 6.0);
        break;
    case Model::Trumpet:
        s = powerLaw(0.3);
        lowpass(s, 12.0 + 5.0 * r, 2.0);
        formant(s, 4.0 + 1.5 * r, 0.6, 8.0);
        break;
    case Model::String:
        s = powerLaw(1.0);
        comb(s, 1.0 / (7.0 + r), 0.6);
        formant(s, 6.0, 0.8, 4.0);
        ripple(s, 42 + static_cast<uint64_t>(r), 5.0);
        break;
    case Model::StringPad:
        s = powerLaw(1.5);
        ripple(s, 7, 3.0);
        break;
    case Model::Violin:
        s = powerLaw(0.9);
        comb(s, 1.0 / 9.0, 0.5);
        formant(s, 7.0, 0.6, 8.0);
        ripple(s, 99, 6.0);
        break;
    case Model::Orchestra:
    {
        s = powerLaw(1.0);
        ripple(s, 43, 5.0);
        Spectrum brass = powerLaw(0.5);
        formant(brass, 4.0, 0.7, 6.0);
        add(s, brass, 0.7);
        break;
    }
    case Model::Piano:
        s = powerLaw(1.1);
        comb(s, 1.0 / (7.0 + t), 0.9);
        lowpass(s, 10.0 + 4.0 * t + 3.0 * r, 2.0);
        break;
    case Model::ElGrand:
        s = powerLaw(0.9);
        comb(s, 1.0 / 9.0, 0.8);
        formant(s, 3.0, 0.5, 6.0);
        lowpass(s, 18.0, 2.0);
        break;
    case Model::EPiano:
        s = partials({{1, 1.0}, {2, 0.15 + 0.1 * t}, {3, 0.08}});
        {
            // The tine's bright overtone cluster.
            Spectrum tine = powerLaw(0.0);
            lowpass(tine, 1e9, 1.0);
            for (int h = 1; h <= kMaxHarmonic; ++h)
            {
                const double d = std::log2(harmonic(h) / (6.0 + 2.0 * t + 2.0 * r)) / 0.15;
                tine[h] = std::exp(-0.5 * d * d);
            }
            add(s, tine, 0.25);
        }
        break;
    case Model::Clavi:
        s = powerLaw(0.6);
        comb(s, 1.0 / 12.0, 0.9);
        comb(s, 1.0 / 3.3, 0.5);
        break;
    case Model::Harpsichord:
        s = powerLaw(0.5);
        comb(s, 1.0 / (10.0 + 2.0 * r), 0.8);
        lowpass(s, 40.0, 2.0);
        break;
    case Model::Vibe:
        s = partials({{1, 1.0}, {4, 0.35}, {10, 0.08}});
        break;
    case Model::AGuitar:
        s = powerLaw(1.0);
        comb(s, 1.0 / 5.0, 0.9);
        formant(s, 2.0, 0.5, 4.0);
        ripple(s, 5, 4.0);
        break;
    case Model::FGuitar:
        s = powerLaw(0.85);
        comb(s, 1.0 / (6.0 + r), 0.9);
        lowpass(s, 30.0, 2.0);
        ripple(s, 11 + static_cast<uint64_t>(r), 4.0);
        break;
    case Model::Strat:
        s = powerLaw(0.8);
        comb(s, 1.0 / (4.5 + r), 0.9);
        comb(s, 0.12, 0.7);
        formant(s, 5.0 + 2.0 * r, 0.5, 5.0);
        break;
    case Model::AcBass:
        s = powerLaw(1.4);
        comb(s, 1.0 / (4.0 + r), 0.7);
        formant(s, 1.0, 0.5, 3.0);
        break;
    case Model::DigiBass:
        s = powerLaw(1.0);
        evenGain(s, 0.4 + 0.2 * r);
        lowpass(s, 5.0 + 3.0 * t + 2.0 * r, 2.0, 10.0);
        break;
    case Model::PickBass:
        s = powerLaw(0.8);
        comb(s, 1.0 / (8.0 + 2.0 * r), 0.8);
        lowpass(s, 16.0, 2.0);
        break;
    case Model::RoundBass:
        s = powerLaw(2.0);
        formant(s, 2.0 + r, 0.5, 4.0);
        break;
    case Model::Fretless:
        s = powerLaw(1.0);
        formant(s, 3.0 + 1.5 * r, 0.5, 9.0);
        lowpass(s, 12.0, 2.0);
        break;
    case Model::PullBass:
        s = powerLaw(0.7);
        formant(s, 8.0 + 3.0 * r, 0.6, 8.0);
        break;
    case Model::SlapBass:
        s = powerLaw(0.8);
        formant(s, 1.0, 0.4, 4.0);
        formant(s, 4.0, 0.6, -8.0);
        formant(s, 12.0 + 4.0 * r, 0.7, 10.0);
        break;
    case Model::SynthBass:
        s = powerLaw(1.0);
        lowpass(s, 4.0 + 3.0 * r, 2.0, 14.0);
        break;
    case Model::Flute:
        s = partials({{1, 1.0}, {2, 0.3}, {3, 0.12}, {4, 0.05}, {5, 0.03}});
        break;
    case Model::Panflute:
        s = partials({{1, 1.0}, {2, 0.04}, {3, 0.13}, {4, 0.02}, {5, 0.05}, {7, 0.02}});
        break;
    case Model::Harmonica:
        s = powerLaw(0.4);
        evenGain(s, 0.6);
        formant(s, 5.0 + r, 0.7, 6.0);
        lowpass(s, 20.0, 2.0);
        break;
    case Model::Clarinet:
        // A cylindrical bore: odd harmonics below the cut-off, both kinds above it.
        s = powerLaw(0.7);
        evenGain(s, 0.08);
        for (int h = 10; h <= kMaxHarmonic; h += 2)
            s[h] *= 6.0;
        lowpass(s, 12.0 + 6.0 * r, 2.0);
        break;
    case Model::Oboe:
        s = powerLaw(0.3);
        s[1] *= 0.4;
        formant(s, 4.0 + r, 0.5, 10.0);
        formant(s, 9.0, 0.4, 4.0);
        lowpass(s, 24.0, 2.0);
        break;
    case Model::Shakuhachi:
        s = partials({{1, 1.0}, {2, 0.45}, {3, 0.12}, {4, 0.08}, {5, 0.03}, {6, 0.02}});
        break;
    case Model::Glocken:
        // Bar partials 1 : 2.76 : 5.40 : 8.93, on their nearest harmonics.
        s = partials({{1, 1.0}, {3, 0.6 - 0.2 * r}, {5, 0.4 + 0.2 * r}, {9, 0.2 + 0.1 * r}});
        break;
    case Model::Tine:
        s = partials({{1, 1.0}, {2, 0.1}});
        s[static_cast<size_t>(6 + 3 * entry.repeat)] += 0.5;
        s[static_cast<size_t>(7 + 3 * entry.repeat)] += 0.2;
        break;
    case Model::Harp:
        s = powerLaw(1.6);
        comb(s, 1.0 / 2.2, 0.6);
        break;
    case Model::Marimba:
        // Bars tuned so that the first overtone sits two octaves up.
        s = partials({{1, 1.0}, {4, 0.5}, {10, 0.15}});
        break;
    case Model::Xylophone:
        s = partials({{1, 1.0}, {3, 0.6}, {6, 0.3 + 0.2 * r}, {9, 0.1 + 0.1 * r}});
        break;
    case Model::Kalimba:
        s = partials({{1, 1.0}, {2, 0.05}});
        s[static_cast<size_t>(5 + entry.repeat)] += 0.3;
        s[static_cast<size_t>(12 + 2 * entry.repeat)] += 0.1;
        break;
    case Model::ETom:
        s = partials({{1, 1.0}, {2, 0.2}, {3, 0.08}});
        break;
    case Model::LogDrum:
        s = entry.repeat == 0 ? partials({{1, 1.0}, {3, 0.5}, {6, 0.15}})
                              : partials({{1, 1.0}, {2, 0.6}, {5, 0.2}});
        break;
    case Model::SteelDrum:
        s = partials({{1, 1.0}, {2, 0.8 - 0.2 * r}, {3, 0.4}, {4, 0.2 + 0.15 * r}, {5, 0.15}, {6, 0.1}});
        break;
    case Model::Bell:
        s = partials(
            {{1, 0.4}, {2, 1.0}, {3, 0.7}, {4, 0.8}, {5, 0.5}, {6, 0.4}, {8, 0.6}, {11, 0.3}, {13, 0.2}});
        break;
    case Model::OrientalBell:
        s = entry.repeat == 0 ? partials({{1, 0.6}, {3, 1.0}, {5, 0.5}, {7, 0.6}, {11, 0.3}})
                              : partials({{1, 0.5}, {2, 0.7}, {5, 1.0}, {7, 0.4}, {9, 0.5}, {13, 0.2}});
        break;
    case Model::TubeBell:
        // The strike note comes from partials near 2 : 3 : 4 of a virtual fundamental.
        s = partials(
            {{2, 0.2}, {4, 1.0}, {5, 0.8 - 0.2 * r}, {6, 0.7}, {8, 0.4 + 0.2 * r}, {10, 0.3}, {13, 0.2}});
        s[1] = 0.1;
        break;
    case Model::Koto:
        s = powerLaw(0.7);
        comb(s, 1.0 / 4.5, 0.8);
        formant(s, 6.0, 0.5, 6.0);
        break;
    case Model::Sitar:
        // The bridge's buzz spreads energy far up the series, unevenly.
        s = powerLaw(0.4);
        ripple(s, 77 + static_cast<uint64_t>(r), 8.0);
        formant(s, 10.0 + 4.0 * r, 0.8, 8.0);
        break;
    case Model::JazzOrgan:
        s = t == 1 ? drawbars({8, 8, 8, 0, 0, 0, 0}) : drawbars({8, 6, 8, 0, 0, 0, 0});
        if (t == 2)
            s[3] *= 1.5; // the percussion's third harmonic
        break;
    case Model::RockOrgan:
        s = t == 1 ? drawbars({8, 8, 8, 8, 8, 8, 8}) : drawbars({8, 8, 6, 8, 0, 4, 8});
        break;
    case Model::DrawBar:
        s = t == 1 ? drawbars({8, 4, 6, 2, 0, 0, 0}) : drawbars({6, 8, 4, 6, 3, 4, 2});
        break;
    case Model::PipeOrgan:
        if (t == 1)
        {
            // Principal chorus: a diapason's own harmonics plus octave and fifth ranks.
            s = powerLaw(1.5);
            lowpass(s, 12.0, 2.0);
            add(s, partials({{2, 0.6}, {3, 0.3}, {4, 0.4}, {6, 0.2}, {8, 0.2}}), 1.0);
        }
        else if (t == 2)
        {
            s = partials({{1, 1.0}, {2, 0.5}, {3, 0.12}, {4, 0.3}, {5, 0.05}});
        }
        else
        {
            // Mixture: repeating ranks high above the foundation.
            s = partials({{1, 0.5},
                          {2, 0.4},
                          {4, 0.8},
                          {6, 0.7},
                          {8, 0.8},
                          {12, 0.6 + 0.2 * r},
                          {16, 0.5},
                          {24, 0.3 * r}});
        }
        break;
    case Model::Accordion:
        s = powerLaw(0.4);
        formant(s, 5.0 + 1.5 * r, 0.6, 6.0);
        ripple(s, 8 + static_cast<uint64_t>(r), 3.0);
        lowpass(s, 30.0, 2.0);
        break;
    case Model::Voice:
        // Vowel formants, placed for a voice around 220 Hz: "ah" and "oo".
        s = powerLaw(1.2);
        if (t == 1)
        {
            formant(s, 3.5, 0.25, 14.0);
            formant(s, 5.5, 0.25, 10.0);
            formant(s, 12.0, 0.2, 6.0);
        }
        else
        {
            formant(s, 1.5, 0.3, 12.0);
            formant(s, 3.5, 0.25, 6.0);
            formant(s, 11.0, 0.2, 4.0);
        }
        break;
    case Model::MelloPad:
        s = powerLaw(1.8);
        formant(s, 3.0, 0.6, 5.0);
        break;
    case Model::SynthSolo:
        s = powerLaw(1.0);
        lowpass(s, 10.0 + 6.0 * r, 2.0, 10.0);
        break;
    case Model::Synth:
        if (t == 1)
        {
            // A 30 % pulse.
            s = Spectrum{};
            for (int h = 1; h <= kMaxHarmonic; ++h)
                s[h] = std::fabs(std::sin(kPi * harmonic(h) * 0.3)) / harmonic(h);
            lowpass(s, 24.0, 2.0);
        }
        else if (t == 2)
        {
            // The formant a hard-synced oscillator sweeps.
            s = powerLaw(0.7);
            formant(s, 7.0 + 4.0 * r, 0.3, 12.0);
        }
        else if (t == 3)
        {
            // A hollow square with a resonant peak.
            s = powerLaw(1.0);
            evenGain(s, 0.05);
            lowpass(s, 9.0 + 6.0 * r, 2.0, 12.0);
        }
        else
        {
            s = fmSpectrum(2.5 + 1.5 * r);
        }
        break;
    }
    return s;
}

enum class Group
{
    Low,
    Mid,
    HiMid,
    Hi
};

Group groupOf(int number)
{
    if (number <= 75)
        return Group::Low;
    if (number <= 146)
        return Group::Mid;
    if (number <= 190)
        return Group::HiMid;
    return Group::Hi;
}

// Moves the energy into the group's range of harmonics. A repeated name in a group sits a little
// higher than its predecessor.
void applyGroup(Spectrum& s, Group group, int repeat)
{
    const double shift = std::pow(1.25, repeat);
    for (int h = 1; h <= kMaxHarmonic; ++h)
    {
        const double x = harmonic(h);
        double gain = 1.0;
        auto band = [&](double centre, double width, double floor)
        {
            const double d = std::log2(x / (centre * shift)) / width;
            return floor + (1.0 - floor) * std::exp(-0.5 * d * d);
        };
        switch (group)
        {
        case Group::Low:
            gain = 1.0 / std::sqrt(1.0 + std::pow(x / (5.0 * shift), 4.0));
            break;
        case Group::Mid:
            gain = band(6.0, 1.1, 0.05);
            break;
        case Group::HiMid:
            gain = band(14.0, 0.9, 0.01);
            break;
        case Group::Hi:
            gain = band(30.0, 0.8, 0.005);
            break;
        }
        s[h] *= gain;
    }
}

// ---- Basic waveforms 1..40 ----------------------------------------------------------------------

Spectrum basicSpectrum(int number)
{
    static constexpr int kSineHarmonics[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16};
    if (number <= 13)
        return partials({{kSineHarmonics[number - 1], 1.0}});
    if (number <= 32)
    {
        // Saw 1..19: the full saw, eight darker low-passed saws, eight resonant filter settings,
        // a saw with its octave and a synced saw.
        const int variant = number - 13;
        Spectrum s = powerLaw(1.0);
        static constexpr double kDark[] = {48, 32, 20, 14, 10, 7, 5, 3.5};
        static constexpr double kResonant[] = {3, 4, 6, 8, 11, 15, 20, 28};
        if (variant >= 2 && variant <= 9)
            lowpass(s, kDark[variant - 2], 2.0);
        else if (variant >= 10 && variant <= 17)
            lowpass(s, kResonant[variant - 10], 2.0, 12.0);
        else if (variant == 18)
            for (int h = 2; h <= kMaxHarmonic; h += 2)
                s[h] += 1.0 / harmonic(h);
        else if (variant == 19)
        {
            s = powerLaw(0.7);
            formant(s, 9.0, 0.35, 15.0);
        }
        return s;
    }
    if (number <= 37)
    {
        const int variant = number - 32;
        Spectrum s{};
        static constexpr double kWidth[] = {0.5, 0.5, 1.0 / 3.0, 0.25, 0.125};
        for (int h = 1; h <= kMaxHarmonic; ++h)
            s[h] = std::fabs(std::sin(kPi * harmonic(h) * kWidth[variant - 1])) / harmonic(h);
        if (variant == 2)
            lowpass(s, 9.0, 2.0);
        return s;
    }
    if (number == 38)
    {
        Spectrum s = powerLaw(1.0);
        for (double& a : s)
            a = -a;
        return s;
    }
    if (number == 39)
    {
        Spectrum s{};
        for (int h = 1; h <= kMaxHarmonic; h += 2)
            s[h] = ((h / 2) % 2 == 0 ? 1.0 : -1.0) / (harmonic(h) * harmonic(h));
        return s;
    }
    // Random: a noisy single cycle with random harmonic amplitudes and signs.
    Random random(4040);
    Spectrum s{};
    for (int h = 1; h <= kMaxHarmonic; ++h)
        s[h] = (random.uniform() < 0.5 ? -1.0 : 1.0) * random.range(0.2, 1.0) / std::sqrt(harmonic(h));
    lowpass(s, 60.0, 2.0);
    return s;
}

// Classic waveforms keep their textbook phases; the instrument spectra get the sign pattern (out
// of a few seeded candidates) with the lowest peak, which keeps their 8-bit cycles loud and clean.
bool keepsPhases(int number)
{
    return number <= 40;
}

// sin(2 pi h (i + 0.5) / 256) depends only on h * (2i + 1) modulo 512.
const std::array<double, 512>& sineTable()
{
    static const std::array<double, 512> table = []
    {
        std::array<double, 512> t{};
        for (int k = 0; k < 512; ++k)
            t[static_cast<size_t>(k)] = std::sin(kPi * k / 256.0);
        return t;
    }();
    return table;
}

HalfCycle synthesize(const Spectrum& s, int limit)
{
    const auto& table = sineTable();
    HalfCycle half{};
    for (int i = 0; i < kHalfCycle; ++i)
    {
        double sum = 0;
        for (int h = 1; h <= limit; ++h)
            if (s[h] != 0.0)
                sum += s[h] * table[static_cast<size_t>((h * (2 * i + 1)) & 511)];
        half[static_cast<size_t>(i)] = sum;
    }
    return half;
}

double peakOf(const HalfCycle& half)
{
    double peak = 0;
    for (double x : half)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

} // namespace

bool isSineWave(int number)
{
    return number >= 1 && number <= 13;
}

int cycleBandLimit(int cycle)
{
    // The highest key that plays each cycle; the top zone reaches to 127, but only notes up to
    // 108 are asked to sound clean.
    static constexpr int kTopKeys[kCycleCount] = {47, 59, 71, 83, 108};
    // At the engine's 49,920 Hz a harmonic above half the rate folds back to 49,920 Hz minus its
    // frequency; keeping every harmonic at or below 29,920 Hz lets the folded ones land only above
    // 20 kHz, where nobody hears them, while the zone's lower keys keep as many harmonics as the
    // top key allows.
    constexpr double kHighestHarmonicHz = 49920.0 - 20000.0;
    const double topFrequency = 440.0 * std::pow(2.0, (kTopKeys[cycle] - 69) / 12.0);
    return std::min(kMaxHarmonic, static_cast<int>(kHighestHarmonicHz / topFrequency));
}

Spectrum cyclicSpectrum(int number)
{
    if (number <= 40)
        return basicSpectrum(number);
    const Entry& entry = kEntries[number - 41];
    Spectrum s = instrument(entry);
    applyGroup(s, groupOf(number), entry.repeat);
    // Normalize so that the spectra compare in level before the cycles are scaled.
    double largest = 0;
    for (int h = 1; h <= kMaxHarmonic; ++h)
        largest = std::max(largest, std::fabs(s[h]));
    for (double& a : s)
        a /= largest;
    return s;
}

std::array<HalfCycle, kCycleCount> cyclicHalfCycles(int number)
{
    Spectrum spectrum = cyclicSpectrum(number);
    std::array<int, kCycleCount> limits{};
    for (int b = 0; b < kCycleCount; ++b)
    {
        limits[static_cast<size_t>(b)] = cycleBandLimit(b);
        if (isSineWave(number))
            limits[static_cast<size_t>(b)] = kMaxHarmonic;
    }

    if (!keepsPhases(number))
    {
        // Pick the sign pattern whose widest cycle has the smallest peak relative to its power.
        Random random(static_cast<uint64_t>(number) * 7919u);
        Spectrum best = spectrum;
        double bestCrest = 1e300;
        for (int attempt = 0; attempt < 24; ++attempt)
        {
            Spectrum candidate = spectrum;
            if (attempt > 0)
                for (int h = 2; h <= kMaxHarmonic; ++h)
                    if (random.uniform() < 0.5)
                        candidate[h] = -candidate[h];
            const HalfCycle half = synthesize(candidate, limits[0]);
            double power = 0;
            for (double x : half)
                power += x * x;
            const double crest = peakOf(half) / std::sqrt(power / kHalfCycle + 1e-30);
            if (crest < bestCrest)
            {
                bestCrest = crest;
                best = candidate;
            }
        }
        spectrum = best;
    }

    std::array<HalfCycle, kCycleCount> cycles{};
    double widest = 0;
    std::array<double, kCycleCount> peaks{};
    for (int b = 0; b < kCycleCount; ++b)
    {
        cycles[static_cast<size_t>(b)] = synthesize(spectrum, limits[static_cast<size_t>(b)]);
        peaks[static_cast<size_t>(b)] = peakOf(cycles[static_cast<size_t>(b)]);
        widest = std::max(widest, peaks[static_cast<size_t>(b)]);
    }
    // One gain for all zones keeps the level even across the keyboard; a zone that band limiting
    // left much quieter (the bright groups at the top) is lifted to at least half scale so that
    // its 8-bit cycle keeps its resolution.
    const double common = 0.98 / widest;
    for (int b = 0; b < kCycleCount; ++b)
    {
        const double peak = peaks[static_cast<size_t>(b)];
        const double gain = peak > 0 ? std::max(common, 0.5 / peak) : 0.0;
        for (double& x : cycles[static_cast<size_t>(b)])
            x *= gain;
    }
    return cycles;
}

} // namespace waverom
