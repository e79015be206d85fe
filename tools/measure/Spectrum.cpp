#include "Spectrum.h"

#include "Loudness.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace measure
{

namespace
{

void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> wk(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

} // namespace

Spectrum powerSpectrum(const std::vector<float>& samples, size_t start, size_t size, double sampleRate)
{
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < size; ++i)
    {
        const double window =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(size));
        const double x = start + i < samples.size() ? samples[start + i] : 0.0;
        a[i] = x * window;
    }
    fft(a);
    Spectrum s;
    s.binHz = sampleRate / static_cast<double>(size);
    s.power.resize(size / 2 + 1);
    for (size_t k = 0; k < s.power.size(); ++k)
        s.power[k] = std::norm(a[k]);
    return s;
}

double centroid(const Spectrum& spectrum)
{
    double sum = 0, weighted = 0;
    for (size_t k = 1; k < spectrum.power.size(); ++k)
    {
        sum += spectrum.power[k];
        weighted += spectrum.power[k] * static_cast<double>(k) * spectrum.binHz;
    }
    return sum > 0 ? weighted / sum : 0.0;
}

double offHarmonicDb(const Spectrum& spectrum, double fundamentalHz)
{
    double on = 0, off = 0;
    for (size_t k = 1; k < spectrum.power.size(); ++k)
    {
        const double f = static_cast<double>(k) * spectrum.binHz;
        if (f < 20.0)
            continue;
        const double harmonic = std::max(1.0, std::round(f / fundamentalHz)) * fundamentalHz;
        const bool near = std::fabs(f - harmonic) <= 0.03 * harmonic + 2.0 * spectrum.binHz;
        (near ? on : off) += spectrum.power[k];
    }
    if (off <= 0)
        return -120.0;
    return on > 0 ? 10.0 * std::log10(off / on) : 120.0;
}

std::vector<double> thirdOctaveLevels(const Spectrum& spectrum)
{
    std::vector<double> levels;
    for (int band = 0; band < 30; ++band)
    {
        const double centre = 25.0 * std::pow(2.0, band / 3.0);
        const double low = centre / std::pow(2.0, 1.0 / 6.0);
        const double high = centre * std::pow(2.0, 1.0 / 6.0);
        double sum = 0;
        for (size_t k = 1; k < spectrum.power.size(); ++k)
        {
            const double f = static_cast<double>(k) * spectrum.binHz;
            if (f >= low && f < high)
                sum += spectrum.power[k];
        }
        levels.push_back(sum > 1e-20 ? 10.0 * std::log10(sum) : -200.0);
    }
    return levels;
}

} // namespace measure
