#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace banks
{

namespace
{

// The instrument's gain by envelope level (0..100) and by patch volume (0..99): stepped curves,
// steep at the top. Kept here so that designing the banks depends on nothing of the engine.
constexpr double kLevelTable[101] = {
    0,          0,          0,          0,          0,          0,          0.000282368, 0.00109158,
    0.00167131, 0.00193946, 0.00192326, 0.00232786, 0.00284137, 0.00311493, 0.00337551,  0.00388816,
    0.00426225, 0.00476783, 0.00578108, 0.00579867, 0.00613102, 0.00667281, 0.00771728,  0.00837428,
    0.00942862, 0.0113934,  0.0125834,  0.0135773,  0.0144589,  0.0167335,  0.0186669,   0.0209033,
    0.0250421,  0.027007,   0.0270118,  0.0292483,  0.0333712,  0.0375345,  0.0417407,   0.0500462,
    0.0542319,  0.058338,   0.0666482,  0.075007,   0.0833292,  0.0916577,  0.108291,    0.116652,
    0.124951,   0.149953,   0.16661,    0.166765,   0.166558,   0.183204,   0.183234,    0.183372,
    0.2166,     0.216749,   0.216663,   0.233259,   0.233383,   0.233185,   0.249836,    0.249853,
    0.249811,   0.29996,    0.299805,   0.29983,    0.333149,   0.333147,   0.333311,    0.333292,
    0.36651,    0.366516,   0.366636,   0.433088,   0.433483,   0.433644,   0.466894,    0.478589,
    0.466321,   0.499635,   0.499773,   0.499687,   0.533401,   0.533252,   0.533081,    0.666368,
    0.666127,   0.666416,   0.73269,    0.732885,   0.732843,   0.799463,   0.79951,     0.799543,
    0.799729,   0.932863,   0.932679,   0.932767,   1};

constexpr double kVolumeTable[100] = {
    0.0272823, 0.0271558, 0.0295677, 0.0296811, 0.0295571, 0.0337682, 0.0335094, 0.0377691, 0.0378354,
    0.0378271, 0.0418296, 0.0418466, 0.0501233, 0.0502204, 0.0502143, 0.0544279, 0.0544327, 0.0586329,
    0.0585874, 0.0584977, 0.0667943, 0.066842,  0.0750767, 0.0750482, 0.0751565, 0.0834469, 0.083453,
    0.0920209, 0.0918188, 0.0919853, 0.108403,  0.108637,  0.116625,  0.116807,  0.116755,  0.125084,
    0.125185,  0.15008,   0.1501,    0.14998,   0.166643,  0.166767,  0.183191,  0.183499,  0.183562,
    0.216762,  0.21661,   0.233272,  0.233694,  0.233323,  0.250309,  0.250007,  0.250068,  0.300275,
    0.29989,   0.300142,  0.333261,  0.33321,   0.333334,  0.366567,  0.366557,  0.366674,  0.43346,
    0.433615,  0.433158,  0.466691,  0.466785,  0.466872,  0.500304,  0.500281,  0.500173,  0.50057,
    0.533827,  0.53347,   0.533346,  0.666941,  0.666489,  0.666675,  0.666698,  0.666837,  0.733816,
    0.732725,  0.733623,  0.733342,  0.733531,  0.733739,  0.799664,  0.800662,  0.800006,  0.800272,
    0.79981,   0.799352,  0.800071,  0.933388,  0.933438,  0.934136,  0.933189,  0.933525,  0.932594,
    1};

constexpr int kLongestAudibleDelay = 60; // about 0.66 s
constexpr int kSilencingPressureDepth = -20;

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// The instrument's eight velocity curves.
double velocityCurve(int curve, int v)
{
    if (v <= 0)
        return 0;
    switch (curve)
    {
    case 0:
        return clamp01((v - 30) / 77.0);
    case 1:
        return std::sqrt(clamp01((v - 21) / 86.0));
    case 2:
    {
        const double x = clamp01((v - 35) / 72.0);
        return x * x;
    }
    case 3:
    {
        const double x = clamp01((v - 60) / 47.0);
        return x * x * x;
    }
    case 4:
        return clamp01((v - 87) / 20.0);
    case 5:
        return (1 - std::cos(std::numbers::pi * clamp01((v - 20) / 81.0))) / 2;
    case 6:
    {
        const double x = clamp01((v - 18) / 89.0);
        return 1.78 * x - 1.78 * x * x + x * x * x * x * x;
    }
    default:
        return clamp01((81 - v) / 6.0);
    }
}

// The five key-scaling curves, -1..+1 over keys 36..96.
double keyScale(int curve, int key)
{
    key = std::clamp(key, 36, 96);
    switch (curve)
    {
    case 0:
        return (key - 66) / 30.0;
    case 1:
    {
        if (key >= 84)
            return (key - 84) / 12.0;
        const double x = (84 - key) / 48.0;
        return -(2 * x - x * x);
    }
    case 2:
        return key <= 48 ? (key - 48) / 12.0 : std::sqrt((key - 48) / 48.0);
    case 3:
        return std::clamp((key - 66) / 12.0, -1.0, 1.0);
    default:
        return key < 66 ? -1.0 : 1.0;
    }
}

double sourcePeak(const Patch& patch, const Src& s, int note, int velocity)
{
    double l = s.level * 0.01;
    const double vc = velocityCurve(s.velCurve, velocity);
    if (s.velLevel != 0)
    {
        const double g = std::abs(s.velLevel * 0.02);
        const double w = s.velLevel < 0 ? 1 - vc : vc;
        l *= w * g + (1 - g);
    }
    if (s.ksLevel != 0)
    {
        double k = keyScale(patch.ksCurve, note);
        if (s.ksLevel < 0)
            k = -k;
        l = clamp01(std::abs(s.ksLevel) * (k - 1) * 0.01 + l);
    }
    return kLevelTable[std::clamp(static_cast<int>(l * 100 + 0.5), 0, 100)];
}

// Whether source i is built and heard: the second half of the pair list and muted sources drop
// out, except a muted first source of an AM pair, which only modulates its partner.
bool sounds(const Patch& patch, int i)
{
    if (i >= (patch.four ? 4 : 2))
        return false;
    return !patch.mute[static_cast<size_t>(i)];
}

} // namespace

double estimatedPeak(const Patch& patch, int note, int velocity)
{
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        if (sounds(patch, i))
            sum += sourcePeak(patch, patch.src[static_cast<size_t>(i)], note, velocity);
    return sum * kVolumeTable[std::clamp(patch.volume, 0, 99)];
}

bool hasAudibleSource(const Patch& patch)
{
    for (int i = 0; i < 4; ++i)
    {
        const Src& s = patch.src[static_cast<size_t>(i)];
        if (sounds(patch, i) && s.delay < kLongestAudibleDelay && s.pressLevel > kSilencingPressureDepth &&
            sourcePeak(patch, s, 60, 100) * kVolumeTable[std::clamp(patch.volume, 0, 99)] > 0.02)
            return true;
    }
    return false;
}

Patch stageVolume(Patch patch, double floor, double ceiling)
{
    auto loudest = [&](const Patch& p)
    {
        double peak = 0;
        for (int note : {36, 60, 84})
            peak = std::max(peak, estimatedPeak(p, note, 127));
        return peak;
    };
    while (patch.volume > 0 && loudest(patch) > ceiling)
        --patch.volume;
    while (patch.volume < 99 && estimatedPeak(patch, 60, 100) < floor)
    {
        Patch louder = patch;
        ++louder.volume;
        if (loudest(louder) > ceiling)
            break;
        patch = louder;
    }
    return patch;
}

} // namespace banks
