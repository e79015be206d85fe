#pragma once
// Spectra of rendered notes: where the energy lies, and how much of it belongs to the note.

#include <cstddef>
#include <vector>

namespace measure
{

struct Spectrum
{
    double binHz = 0;
    std::vector<double> power; // bins 0 .. size/2, Hann-windowed
};

// The power spectrum of `size` samples (a power of two) from `start`; missing samples read as 0.
Spectrum powerSpectrum(const std::vector<float>& samples, std::size_t start, std::size_t size,
                       double sampleRate);

// The power-weighted mean frequency in Hz, 0 for silence.
double centroid(const Spectrum& spectrum);

// Energy away from the harmonics of `fundamentalHz` (further than 3% of the harmonic's frequency
// plus two bins) against the energy on them, in dB; -120 when nothing is off.
double offHarmonicDb(const Spectrum& spectrum, double fundamentalHz);

// Levels in dB of the third-octave bands from 25 Hz to 20 kHz (30 bands).
std::vector<double> thirdOctaveLevels(const Spectrum& spectrum);

} // namespace measure
