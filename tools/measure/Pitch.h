#pragma once
// Pitch movement of a rendered note: a pitch track in short windows and the three movements a
// player hears in it — a bend into the note, vibrato on the held note, and what a second key does
// to the first.

#include <cstddef>
#include <vector>

namespace measure
{

constexpr double kPitchWindowSeconds = 0.02;
constexpr double kUnvoiced = 1e9; // a window without a clear period

// The pitch of each 20 ms window from `from` to `to` (samples), in cents against `expectedHz`,
// found by normalised autocorrelation between a fifth above and an octave below the expected pitch
// (the shortest period that correlates nearly as well as the best); `kUnvoiced` where no period
// correlates by 0.6 or more (noise, silence, inharmonic sounds).
std::vector<double> pitchTrack(const std::vector<float>& samples, std::size_t from, std::size_t to,
                               double sampleRate, double expectedHz);

struct PitchMovement
{
    double attackCents = 0;  // mean offset over the first 100 ms of voiced windows
    double settledCents = 0; // median offset over the second half of the track
    double vibratoCents = 0; // peak-to-peak swing over the second half (10th..90th percentile)
    int voiced = 0;          // voiced windows in the track
};

PitchMovement pitchMovement(const std::vector<double>& track);

// The mean absolute difference of two tracks over the windows voiced in both, in cents; 0 when
// they share none.
double trackDistanceCents(const std::vector<double>& a, const std::vector<double>& b);

// The level in dB of the partial at `hz` (Goertzel over a Hann window) in [from, to).
double partialDb(const std::vector<float>& samples, std::size_t from, std::size_t to, double sampleRate,
                 double hz);

// How far a held note at `firstHz` falls when a second key joins it at sample `joinAt`: its
// strongest of harmonics 1-4 in the 100 ms before the join against the same harmonic 50..150 ms
// after it, in dB. A polyphonic program lets the note ring on (a few dB of natural decay); a
// Solo program cuts it (tens of dB).
double noteFallDb(const std::vector<float>& samples, std::size_t joinAt, double sampleRate, double firstHz);

} // namespace measure
