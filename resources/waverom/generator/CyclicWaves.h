#pragma once
// The 204 single-cycle waveforms: a harmonic spectrum per waveform (sine harmonics only, so every
// cycle is odd-symmetric about its middle) and its five band-limited cycles, one per key zone.

#include <array>

namespace waverom
{

constexpr int kCyclicCount = 204;
constexpr int kCycleCount = 5;
constexpr int kHalfCycle = 128;
constexpr int kMaxHarmonic = 127;

// Amplitude of sine harmonic h at index h (1..127); index 0 is unused.
using Spectrum = std::array<double, kMaxHarmonic + 1>;
using HalfCycle = std::array<double, kHalfCycle>;

// The spectrum of cyclic waveform `number` (1..204), before band limiting and scaling.
Spectrum cyclicSpectrum(int number);

// The highest harmonic cycle `cycle` (0..4) keeps: h * f(K) <= 29,920 Hz for the highest key K
// that plays it (108 for the top zone), so that nothing folds below 20 kHz at the engine rate.
int cycleBandLimit(int cycle);

// True for the "Sin" waveforms 1..13, which keep their single harmonic in every zone.
bool isSineWave(int number);

// The first halves (samples 0..127) of the five cycles of waveform `number`, scaled for the
// 8-bit image; the second half of each cycle is the negated mirror of the first.
std::array<HalfCycle, kCycleCount> cyclicHalfCycles(int number);

} // namespace waverom
