/*
 * Computes a one-sided power spectrum. It windows n samples with a periodic Hann window, fills
 * with zeros past the end of the signal, and runs an in-place iterative radix-2 FFT. It returns
 * |X|² per bin with no scaling.
 */
#include "Spectrum.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace measure
{

std::vector<double> powerSpectrum(const std::vector<float>& signal, size_t from, size_t n)
{
    std::vector<std::complex<double>> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Periodic Hann: the cosine divides by n rather than n - 1.
        const double window =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        // Positions past the end of the signal read as zero, so a stretch near the end is padded
        // instead of read out of range.
        x[i] = from + i < signal.size() ? window * signal[from + i] : 0.0;
    }
    // Iterative radix-2 transform: bit-reversed order, then butterflies of growing span.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    // Each pass merges pairs of half-size transforms; the twiddle w turns by e^(-2πi/span) for
    // each k.
    for (size_t span = 2; span <= n; span <<= 1)
    {
        const std::complex<double> step =
            std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(span));
        for (size_t start = 0; start < n; start += span)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < span / 2; ++k)
            {
                const std::complex<double> a = x[start + k];
                const std::complex<double> b = x[start + k + span / 2] * w;
                x[start + k] = a + b;
                x[start + k + span / 2] = a - b;
                w *= step;
            }
        }
    }
    // Only bins 0..n/2, since a real input's upper half mirrors them. Bin k lies at k·rate/n Hz,
    // about 3.05 Hz per bin for n = 16384 at 49,920 Hz.
    std::vector<double> power(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
        power[k] = std::norm(x[k]);
    return power;
}

} // namespace measure
