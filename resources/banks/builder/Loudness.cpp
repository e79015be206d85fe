#include "Loudness.h"

#include "zulib/engine/EngineTables.h"

#include <algorithm>
#include <cmath>

namespace banks
{

namespace
{

// The engine's own curves and gains, compiled in from its table sources.
namespace tables = zulib::tables;

constexpr int kLongestAudibleDelay = 60; // about 0.66 s
constexpr int kSilencingPressureDepth = -20;

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

double sourcePeak(const Patch& patch, const Src& s, int note, int velocity)
{
    double l = s.level * 0.01;
    const double vc = tables::velocityCurve(s.velCurve, velocity);
    if (s.velLevel != 0)
    {
        const double g = std::abs(s.velLevel * 0.02);
        const double w = s.velLevel < 0 ? 1 - vc : vc;
        l *= w * g + (1 - g);
    }
    if (s.ksLevel != 0)
    {
        double k = tables::keyScale(patch.ksCurve, note);
        if (s.ksLevel < 0)
            k = -k;
        l = clamp01(std::abs(s.ksLevel) * (k - 1) * 0.01 + l);
    }
    return tables::lookup(tables::levelTable, static_cast<int>(l * 100 + 0.5));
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
    return sum * tables::lookup(tables::volumeTable, patch.volume);
}

bool hasAudibleSource(const Patch& patch)
{
    for (int i = 0; i < 4; ++i)
    {
        const Src& s = patch.src[static_cast<size_t>(i)];
        if (sounds(patch, i) && s.delay < kLongestAudibleDelay && s.pressLevel > kSilencingPressureDepth &&
            sourcePeak(patch, s, 60, 100) * tables::lookup(tables::volumeTable, patch.volume) > 0.02)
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
