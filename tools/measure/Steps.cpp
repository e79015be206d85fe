/*
 * Detects clicks by high-passing a copy of the signal through a fourth-order filter and comparing
 * peaks in that top band. clickAgainstDb compares two chosen ranges. worstClickDb and clicks share
 * eachWindow, which slides 2 ms windows and compares each with the stretch 10..150 ms later. Both
 * sides of every ratio are floored at kFloor, so silence never gives an infinite figure.
 */
#include "Steps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace measure
{

namespace
{

// The quietest top band a clean tone reaches, against full scale: the reference never reads as
// nothing, so a click on a pure tone measures against this floor.
constexpr double kFloor = 1e-5;

// Clamps the end to the signal; an empty range gives 0.
double peakOf(const std::vector<float>& x, size_t from, size_t to)
{
    double top = 0;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        top = std::max(top, static_cast<double>(std::fabs(x[i])));
    return top;
}

// Both sides are floored at kFloor (-100 dBFS): a 0.01 peak against a silent reference reads
// 20·log10(0.01 / 1e-5) = 60 dB.
double ratioDb(double a, double b)
{
    return 20.0 * std::log10(std::max(a, kFloor) / std::max(b, kFloor));
}

} // namespace

std::vector<float> topBand(const std::vector<float>& samples, double sampleRate, double cornerHz)
{
    // Works on a copy that is filtered in place, one stage after the other.
    std::vector<float> out(samples.begin(), samples.end());
    // Two cascaded high-pass biquads with the Butterworth Q values of a fourth-order filter.
    for (double q : {0.5411961, 1.3065630})
    {
        // A second-order high-pass from the bilinear transform, normalised by a0. Each stage
        // starts from zero state and runs over the whole signal before the next stage begins.
        const double w = 2.0 * std::numbers::pi * cornerHz / sampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (float& v : out)
        {
            const double x = v;
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            v = static_cast<float>(y);
        }
    }
    return out;
}

double clickAgainstDb(const std::vector<float>& samples, size_t from, size_t to, size_t refFrom, size_t refTo,
                      double sampleRate)
{
    // The whole signal is filtered once, and both ranges are read from the same filtered copy.
    const std::vector<float> top = topBand(samples, sampleRate);
    return ratioDb(peakOf(top, from, to), peakOf(top, refFrom, refTo));
}

namespace
{

// Calls `visit(at, db)` for every 2 ms window of the top band from `from` to `to`.
template <typename Visit>
void eachWindow(const std::vector<float>& samples, size_t from, size_t to, double sampleRate, Visit visit)
{
    const std::vector<float> top = topBand(samples, sampleRate);
    // At 49,920 Hz the windows are 99 samples long, and each reference stretch runs from 499 to
    // 7488 samples after a window's start.
    const size_t window = static_cast<size_t>(sampleRate * 0.002);
    const size_t near = static_cast<size_t>(sampleRate * 0.01);
    const size_t far = static_cast<size_t>(sampleRate * 0.15);
    // A window is examined only while its whole reference stretch fits before `to`, so the last
    // 150 ms of the range start no windows.
    for (size_t start = from; start + far <= std::min(to, samples.size()); start += window)
    {
        const double here = peakOf(top, start, start + window);
        // Windows whose own top-band peak lies under kFloor are skipped, so quiet stretches never
        // report.
        if (here >= kFloor)
            visit(start, ratioDb(here, peakOf(top, start + near, start + far)));
    }
}

} // namespace

double worstClickDb(const std::vector<float>& samples, size_t from, size_t to, double sampleRate)
{
    // Stays -120 when no window qualifies.
    double worst = -120.0;
    eachWindow(samples, from, to, sampleRate, [&](size_t, double db) { worst = std::max(worst, db); });
    return worst;
}

std::vector<Click> clicks(const std::vector<float>& samples, size_t from, size_t to, double sampleRate,
                          double thresholdDb)
{
    std::vector<Click> found;
    eachWindow(samples, from, to, sampleRate,
               [&](size_t at, double db)
               {
                   // Only windows strictly above the threshold are kept.
                   if (db > thresholdDb)
                       found.push_back({at, db});
               });
    return found;
}

} // namespace measure
