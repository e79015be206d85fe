#pragma once
// Power spectrum of a Hann-windowed stretch of signal, for measurements of rendered notes.

#include <cstddef>
#include <vector>

namespace measure
{

// Power per bin 0..n/2 of the first n samples (n a power of two) of `signal` from `from`.
std::vector<double> powerSpectrum(const std::vector<float>& signal, std::size_t from, std::size_t n);

} // namespace measure
