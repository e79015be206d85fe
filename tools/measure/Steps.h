#pragma once
// Clicks as numbers. A click is a step no band-limited tone makes: its energy reaches the top
// octave of the engine's band (above 20 kHz at 49,920 Hz), where a clean tone has next to none.
// The measures compare that top-band energy in a short window with the tone around it.

#include <cstddef>
#include <vector>

namespace measure
{

// The signal above `cornerHz` (fourth-order Butterworth high-pass).
std::vector<float> topBand(const std::vector<float>& samples, double sampleRate, double cornerHz = 20000.0);

// For every 2 ms window from `from` to `to` (samples), the top-band peak in it against the
// top-band peak 10..150 ms later; returns the worst ratio in dB, -120 for none.
double worstClickDb(const std::vector<float>& samples, std::size_t from, std::size_t to, double sampleRate);

struct Click
{
    std::size_t at = 0; // first sample of the 2 ms window
    double db = 0;      // its top-band peak against the one 10..150 ms later
};

// Every 2 ms window from `from` to `to` whose top-band peak stands more than `thresholdDb` above
// the one 10..150 ms later.
std::vector<Click> clicks(const std::vector<float>& samples, std::size_t from, std::size_t to,
                          double sampleRate, double thresholdDb);

// The top-band peak within `[from, to)` against the one within `[refFrom, refTo)`, in dB.
double clickAgainstDb(const std::vector<float>& samples, std::size_t from, std::size_t to,
                      std::size_t refFrom, std::size_t refTo, double sampleRate);

} // namespace measure
