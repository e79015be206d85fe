#include "SampledSounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace waverom
{
namespace
{

// A modal string: partial n at n * f0 * sqrt(1 + B n^2), excited at `excitation` (fraction of
// the length), heard through a pickup at `pickup` (0 = the whole string radiates), with losses
// that grow with frequency so that high partials die first.
struct StringModel
{
    double fundamental = kRoot;
    double inharmonicity = 0.0;
    double excitation = 0.2;
    double pickup = 0.0;
    double slope = 1.0;        // partial amplitudes fall as n^-slope before the comb
    double hammerCutoff = 0.0; // Hz; a felt hammer's soft low-pass on the excitation (0 = none)
    double t60Low = 2.0;       // seconds, at the fundamental
    double t60High = 0.2;      // seconds, at 5 kHz
    int strings = 1;           // unison strings (piano) or polarizations
    double detuneCents = 0.3;  // spread between them
    double level = 1.0;
};

void addString(Signal& s, const StringModel& m, Random& random)
{
    const double lowLoss = 6.9078 / m.t60Low;
    const double highLoss = 6.9078 / m.t60High;
    const double lossSlope = (highLoss - lowLoss) / (5000.0 * 5000.0 - m.fundamental * m.fundamental);
    for (int string = 0; string < m.strings; ++string)
    {
        const double spread = m.strings == 1 ? 0.0 : (string / (m.strings - 1.0) - 0.5) * 2.0;
        const double f0 = m.fundamental * centsToRatio(spread * m.detuneCents);
        for (int n = 1; n < 400; ++n)
        {
            const double nd = n;
            const double f = nd * f0 * std::sqrt(1.0 + m.inharmonicity * nd * nd);
            if (f >= kTopFrequency)
                break;
            double amplitude = std::sin(kPi * nd * m.excitation) * std::pow(nd, -m.slope);
            if (m.pickup > 0)
                amplitude *= std::sin(kPi * nd * m.pickup) * 2.0;
            if (m.hammerCutoff > 0)
                amplitude /= 1.0 + (f / m.hammerCutoff) * (f / m.hammerCutoff);
            const double loss = lowLoss + lossSlope * (f * f - m.fundamental * m.fundamental);
            const double t60 = 6.9078 / std::max(loss, 0.05);
            addMode(s, 0, f, m.level * amplitude / m.strings, t60, random.range(-0.2, 0.2));
        }
    }
}

// The short noise of a pick, finger or hammer against the string.
void addContactNoise(Signal& s, Random& random, double level, double tau, double highpass, double lowpass)
{
    Signal noise(s.size(), 0.0);
    for (size_t n = 0; n < s.size(); ++n)
        noise[n] = random.bipolar() * std::exp(-seconds(n) / tau);
    filter(noise, Biquad::highpass(highpass, 0.7));
    filter(noise, Biquad::lowpass(lowpass, 0.7));
    for (size_t n = 0; n < s.size(); ++n)
        s[n] += level * noise[n];
}

// Resonances of an instrument body, excited by the pluck: they colour the start of the note.
void addBody(Signal& s, std::initializer_list<std::array<double, 3>> modes)
{
    for (const auto& m : modes)
        addMode(s, 0, m[0], m[1], m[2]);
}

} // namespace

Signal stratGuitar(size_t length)
{
    Signal s(length, 0.0);
    Random random(214);
    StringModel m;
    m.inharmonicity = 0.00004;
    m.excitation = 0.18;
    m.pickup = 0.09; // the bridge pickup hears the string close to its end
    m.slope = 1.0;
    m.t60Low = 3.0;
    m.t60High = 0.35;
    m.strings = 2;
    m.detuneCents = 0.4;
    addString(s, m, random);
    addContactNoise(s, random, 0.02, 0.0015, 2000.0, 9000.0);
    // The amplifier's cabinet rounds off the top.
    filter(s, Biquad::lowpass(6500.0, 0.8));
    filter(s, Biquad::peaking(2200.0, 1.0, 3.0));
    finishRegion(s, 2, 4000);
    return s;
}

Signal fuzzMute(size_t length)
{
    Signal s(length, 0.0);
    Random random(215);
    StringModel m;
    m.excitation = 0.2;
    m.slope = 1.1;
    m.t60Low = 0.28; // the palm damps the string
    m.t60High = 0.04;
    m.strings = 2;
    addString(s, m, random);
    addContactNoise(s, random, 0.03, 0.002, 1500.0, 6000.0);
    // Fuzz: heavy symmetric clipping, then a speaker's band.
    normalize(s, 1.0);
    for (double& x : s)
        x = softClip(9.0 * x);
    filter(s, Biquad::highpass(120.0, 0.7));
    filter(s, Biquad::peaking(1800.0, 1.0, 4.0));
    filter(s, Biquad::lowpass(4500.0, 0.9));
    filter(s, Biquad::lowpass(6000.0, 0.7));
    finishRegion(s, 4, 1500);
    return s;
}

Signal nylonGuitar(size_t length)
{
    Signal s(length, 0.0);
    Random random(216);
    StringModel m;
    m.inharmonicity = 0.00002;
    m.excitation = 0.21;
    m.slope = 1.3; // the fingertip and the nylon string give a mellow tone
    m.t60Low = 1.4;
    m.t60High = 0.12;
    m.strings = 2;
    addString(s, m, random);
    addBody(s, {{102.0, 0.08, 0.18}, {205.0, 0.10, 0.14}, {395.0, 0.06, 0.1}, {580.0, 0.03, 0.08}});
    addContactNoise(s, random, 0.015, 0.002, 800.0, 5000.0);
    finishRegion(s, 2, 4000);
    return s;
}

Signal folkGuitar(size_t length, size_t leadIn)
{
    Signal s(length, 0.0);
    Random random(217);
    StringModel m;
    m.inharmonicity = 0.00006;
    m.excitation = 0.14; // picked near the bridge: a bright steel-string tone
    m.slope = 1.0;
    m.t60Low = 2.6;
    m.t60High = 0.22;
    m.strings = 2;
    m.detuneCents = 0.5;
    addString(s, m, random);
    addBody(s, {{98.0, 0.07, 0.2}, {196.0, 0.1, 0.15}, {410.0, 0.05, 0.12}});
    addContactNoise(s, random, 0.05, 0.0012, 2500.0, 12000.0);
    filter(s, Biquad::peaking(3000.0, 1.0, 2.0));
    finishRegion(s, 2, 4000, leadIn);
    return s;
}

Signal guitarHarmonic(size_t length)
{
    Signal s(length, 0.0);
    Random random(218);
    // A finger touching the string at a node leaves the partials that share it: the flageolet is
    // nearly a sine with faint overtones, ringing long.
    const double partials[][3] = {{1, 1.0, 2.6}, {2, 0.09, 1.2}, {3, 0.05, 0.8}, {4, 0.02, 0.5}};
    for (const auto& p : partials)
        addMode(s, 0, kRoot * p[0], p[1], p[2]);
    addContactNoise(s, random, 0.01, 0.001, 2000.0, 8000.0);
    finishRegion(s, 60, 4000);
    return s;
}

Signal pullBass(size_t length)
{
    Signal s(length, 0.0);
    Random random(219);
    // A string pulled away from the fretboard and snapped back: bright partials, and the string
    // slapping the frets adds a click.
    StringModel m;
    m.inharmonicity = 0.00025;
    m.excitation = 0.08;
    m.pickup = 0.12;
    m.slope = 0.75;
    m.t60Low = 2.4;
    m.t60High = 0.2;
    m.strings = 2;
    addString(s, m, random);
    addContactNoise(s, random, 0.12, 0.0025, 1800.0, 9000.0);
    filter(s, Biquad::peaking(kRoot, 1.0, 3.0));
    finishRegion(s, 2, 4000);
    return s;
}

Signal bassHarmonic(size_t length)
{
    Signal s(length, 0.0);
    Random random(220);
    const double partials[][3] = {{1, 1.0, 2.0}, {2, 0.05, 0.9}, {3, 0.03, 0.6}};
    for (const auto& p : partials)
        addMode(s, 0, kRoot * p[0], p[1], p[2]);
    addContactNoise(s, random, 0.008, 0.0015, 1000.0, 5000.0);
    finishRegion(s, 150, 2500);
    return s;
}

Signal pizzicato(size_t length)
{
    Signal s(length, 0.0);
    Random random(224);
    StringModel m;
    m.excitation = 0.28;
    m.slope = 1.15;
    m.t60Low = 0.45;
    m.t60High = 0.08;
    m.strings = 1;
    addString(s, m, random);
    // The violin body: air and wood resonances and the bridge's presence.
    addBody(s, {{280.0, 0.12, 0.12}, {460.0, 0.1, 0.1}, {530.0, 0.06, 0.08}});
    filter(s, Biquad::peaking(280.0, 2.0, 5.0));
    filter(s, Biquad::peaking(460.0, 2.5, 4.0));
    filter(s, Biquad::peaking(2800.0, 0.8, 6.0));
    filter(s, Biquad::lowpass(7000.0, 0.7));
    addContactNoise(s, random, 0.02, 0.002, 600.0, 4000.0);
    finishRegion(s, 8, 2000);
    return s;
}

Signal piano(size_t length)
{
    Signal s(length, 0.0);
    Random random(225);
    // Three unison strings slightly out of tune with each other: their beating gives the piano's
    // two-stage decay. The felt hammer strikes at an eighth of the length.
    StringModel m;
    m.inharmonicity = 0.0004;
    m.excitation = 1.0 / 8.3;
    m.slope = 0.9;
    m.hammerCutoff = 3200.0;
    m.t60Low = 7.0;
    m.t60High = 0.5;
    m.strings = 3;
    m.detuneCents = 0.9;
    addString(s, m, random);
    // The soundboard's knock and the hammer's thud.
    addBody(s, {{92.0, 0.06, 0.12}, {160.0, 0.06, 0.1}, {235.0, 0.04, 0.08}, {610.0, 0.02, 0.05}});
    addContactNoise(s, random, 0.04, 0.003, 200.0, 2500.0);
    finishRegion(s, 2, 7000);
    return s;
}

Signal electricGrand(size_t length)
{
    Signal s(length, 0.0);
    Random random(226);
    // Short, stiff strings heard through pickups instead of a soundboard: more inharmonic,
    // brighter, with the chorus of two strings.
    StringModel m;
    m.inharmonicity = 0.0006;
    // The stretched partials pull the heard pitch up; tune the string a little flat to meet it.
    m.fundamental = kRoot * centsToRatio(-6.0);
    m.excitation = 1.0 / 9.0;
    m.pickup = 0.07;
    m.slope = 0.8;
    m.hammerCutoff = 5000.0;
    m.t60Low = 6.0;
    m.t60High = 0.4;
    m.strings = 2;
    m.detuneCents = 2.0;
    addString(s, m, random);
    addContactNoise(s, random, 0.02, 0.002, 400.0, 4000.0);
    filter(s, Biquad::peaking(2500.0, 1.0, 4.0));
    finishRegion(s, 2, 7000);
    return s;
}

Signal pianoNoise(size_t length)
{
    Signal s(length, 0.0);
    Random random(227);
    // The mechanism without the note: the key hitting the key bed, the hammer knocking, the
    // dampers lifting and the soundboard answering with its low modes.
    addBody(s, {{72.0, 0.5, 0.1}, {113.0, 0.4, 0.09}, {168.0, 0.35, 0.08}, {251.0, 0.2, 0.06}});
    addContactNoise(s, random, 1.2, 0.004, 500.0, 2000.0);
    Signal wash(length, 0.0);
    for (size_t n = 0; n < length; ++n)
    {
        const double t = seconds(n);
        wash[n] = random.bipolar() * (1.0 - std::exp(-t / 0.01)) * std::exp(-t / 0.05);
    }
    filter(wash, Biquad::lowpass(3000.0, 0.7));
    filter(wash, Biquad::highpass(300.0, 0.7));
    for (size_t n = 0; n < length; ++n)
        s[n] += 0.5 * wash[n];
    finishRegion(s, 4, 2000);
    return s;
}

} // namespace waverom
