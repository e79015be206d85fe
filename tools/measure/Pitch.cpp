/*
 * Tracks pitch by normalised autocorrelation in windows of kPitchWindowSeconds, giving each window
 * either cents against an expected frequency or kUnvoiced. pitchMovement condenses a track into
 * attack offset, settled pitch and vibrato spread, and trackDistanceCents compares two tracks
 * window by window. partialDb reads one frequency's level through a Hann-weighted single-bin
 * transform. noteFallDb applies it to the first four harmonics to see how far a held note drops
 * when a second key arrives. The functions share no state.
 */
#include "Pitch.h"

#include <algorithm>
#include <cmath>

namespace measure
{

namespace
{

// The best correlation a window needs in the lag range to count as voiced.
constexpr double kVoicedCorrelation = 0.6;
constexpr double kFifth = 1.4983;    // the search reaches a fifth above the expected pitch
constexpr double kOctaveBelow = 2.1; // and a little more than an octave below it (sub-octave sources)
constexpr double kNearBest = 0.9;    // the shortest period this close to the best one is the pitch

double centsOf(double ratio)
{
    // Cents of a frequency ratio: 2 gives 1200, and 1.0595 gives about 100.
    return 1200.0 * std::log2(ratio);
}

// Normalised autocorrelation of `x[from, from + n)` with itself `lag` samples later.
double correlation(const std::vector<float>& x, std::size_t from, std::size_t n, std::size_t lag)
{
    // Normalised by both stretches' energies, so the result lies in [-1, 1] whatever the level; a
    // silent stretch gives 0.
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = from; i < from + n; ++i)
    {
        const double a = x[i], b = x[i + lag];
        xy += a * b;
        xx += a * a;
        yy += b * b;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// Takes the vector by value, so sorting leaves the caller's vector alone. The index is truncated:
// q = 0.9 over 24 values picks index 20. Callers only pass non-empty vectors.
double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

} // namespace

std::vector<double> pitchTrack(const std::vector<float>& samples, std::size_t from, std::size_t to,
                               double sampleRate, double expectedHz)
{
    std::vector<double> track;
    const auto window = static_cast<std::size_t>(kPitchWindowSeconds * sampleRate);
    // Expected period in samples: 49920 / 261.63 ≈ 190.8 for note 60.
    const double period = sampleRate / expectedHz;
    // For that example the lags run from floor(190.8 / 1.4983) = 127 up to ceil(190.8 · 2.1) + 1 =
    // 402. The lower end never drops below 2, so lag - 1 stays a valid index.
    const auto shortest = static_cast<std::size_t>(std::max(2.0, std::floor(period / kFifth)));
    const auto longest = static_cast<std::size_t>(std::ceil(period * kOctaveBelow)) + 1;
    // Every window compares at least two periods with themselves, whatever the pitch.
    const std::size_t span = std::max(window, 2 * longest);
    to = std::min(to, samples.size());
    // Stops where the last correlation, which reads up to lag longest + 1 past the span, would
    // pass `to`. Windows step by `window` but each correlates `span` samples, so they overlap when
    // span is the longer.
    for (std::size_t at = from; at + span + longest + 1 <= to; at += window)
    {
        double best = -1;
        // Computed one lag beyond each end of the range, so every candidate lag has both
        // neighbours for the peak test and for the parabola.
        std::vector<double> r(longest + 2, 0.0);
        for (std::size_t lag = shortest - 1; lag <= longest + 1; ++lag)
        {
            r[lag] = correlation(samples, at, span, lag);
            if (lag >= shortest && lag <= longest)
                best = std::max(best, r[lag]);
        }
        if (best < kVoicedCorrelation)
        {
            track.push_back(kUnvoiced);
            continue;
        }
        // The shortest strong period: a multiple of the period correlates as well as the period.
        std::size_t bestLag = shortest;
        // Takes the first local maximum that reaches 90 % of the best; if no lag qualifies, the
        // shortest lag stands.
        for (std::size_t lag = shortest; lag <= longest; ++lag)
            if (r[lag] >= kNearBest * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
            {
                bestLag = lag;
                break;
            }
        // A parabola through the peak and its neighbours places the period between samples.
        const double a = r[bestLag - 1], b = r[bestLag], c = r[bestLag + 1];
        const double denominator = a - 2 * b + c;
        // Only a parabola opening downward has a peak to move to; a flat or upward one keeps the
        // whole-sample lag.
        const double shift = denominator < 0 ? 0.5 * (a - c) / denominator : 0.0;
        const double lag = static_cast<double>(bestLag) + std::clamp(shift, -0.5, 0.5);
        // A lag shorter than the expected period reads sharp: period/lag = 1.0595 gives about +100
        // cents.
        track.push_back(centsOf(period / lag));
    }
    return track;
}

PitchMovement pitchMovement(const std::vector<double>& track)
{
    PitchMovement m;
    // Number of windows in the first 100 ms (0.1 s / 0.02 s).
    const auto attackWindows = static_cast<std::size_t>(0.1 / kPitchWindowSeconds);
    std::vector<double> attack, late;
    for (std::size_t i = 0; i < track.size(); ++i)
    {
        // Unvoiced windows count toward no figure, though their index still decides attack and
        // second half.
        if (track[i] == kUnvoiced)
            continue;
        ++m.voiced;
        if (i < attackWindows)
            attack.push_back(track[i]);
        // The second half goes by window index, so in a 49-window track windows 24..48 count as
        // late.
        if (i >= track.size() / 2)
            late.push_back(track[i]);
    }
    // Mean over the voiced attack windows; stays 0 when none of them is voiced.
    for (double c : attack)
        m.attackCents += c / static_cast<double>(attack.size());
    if (!late.empty())
    {
        // Lower median: with an even count, percentile's truncation picks the lower middle value.
        m.settledCents = percentile(late, 0.5);
        m.vibratoCents = percentile(late, 0.9) - percentile(late, 0.1);
    }
    return m;
}

// Tracks are paired by index, so both must start at the same sample. For a = {10, unvoiced, 20}
// and b = {0, 5, 26}, windows 0 and 2 give (10 + 6) / 2 = 8.
double trackDistanceCents(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != kUnvoiced && b[i] != kUnvoiced)
            sum += std::fabs(a[i] - b[i]), ++count;
    return count > 0 ? sum / count : 0.0;
}

double partialDb(const std::vector<float>& samples, std::size_t from, std::size_t to, double sampleRate,
                 double hz)
{
    to = std::min(to, samples.size());
    // Fewer than two samples give -120, which also keeps the Hann denominator n - 1 away from
    // zero.
    if (to <= from + 1)
        return -120.0;
    const double n = static_cast<double>(to - from);
    // Angle per sample of the probed frequency, in radians.
    const double w = 2.0 * M_PI * hz / sampleRate;
    double re = 0, im = 0, windowSum = 0;
    for (std::size_t i = from; i < to; ++i)
    {
        const double k = static_cast<double>(i - from);
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * k / (n - 1));
        re += samples[i] * hann * std::cos(w * k);
        im -= samples[i] * hann * std::sin(w * k);
        windowSum += hann;
    }
    // Scaling by 2 / window sum reads a sinusoid's amplitude: a full-scale sine at `hz` gives
    // about 0 dB and half scale about -6 dB. The 1e-12 keeps silence finite, at -240 dB.
    const double amplitude = 2.0 * std::sqrt(re * re + im * im) / windowSum;
    return 20.0 * std::log10(amplitude + 1e-12);
}

double noteFallDb(const std::vector<float>& samples, std::size_t joinAt, double sampleRate, double firstHz)
{
    // Milliseconds to samples, truncated.
    const auto ms = [&](double m) { return static_cast<std::size_t>(m * 0.001 * sampleRate); };
    // The comparison needs a full 100 ms before the join; with less, the result is 0.
    if (joinAt < ms(100))
        return 0.0;
    double before = -1e9, after = 0;
    // Harmonics 1..4 of the first note. The one strongest before the join is the one measured
    // after it, so the result follows a single partial.
    for (int k = 1; k <= 4; ++k)
    {
        const double level = partialDb(samples, joinAt - ms(100), joinAt, sampleRate, k * firstHz);
        if (level > before)
        {
            before = level;
            after = partialDb(samples, joinAt + ms(50), joinAt + ms(150), sampleRate, k * firstHz);
        }
    }
    // Negative when the note falls. An after-window that runs past the end of `samples` is
    // shortened, or reads -120 when fewer than two samples remain.
    return after - before;
}

} // namespace measure
