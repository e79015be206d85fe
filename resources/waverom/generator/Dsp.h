#pragma once
// Small signal-processing helpers for synthesizing the wave ROM: a seeded random source, biquad
// filters, damped modes and the finishing steps every region goes through (DC removal, fades,
// peak normalization). Everything works in double precision at the ROM rate.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace waverom
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 50000.0;
// The pitch every pitched sampled waveform is tuned to: note 68, 440 Hz * 2^(-1/12).
constexpr double kRoot = 415.3046975799451;
// Highest partial any synthesis places below the ROM's Nyquist frequency.
constexpr double kTopFrequency = 23500.0;

using Signal = std::vector<double>;

inline double seconds(size_t samples)
{
    return static_cast<double>(samples) / kRate;
}

inline size_t samplesOf(double secondsValue)
{
    return static_cast<size_t>(secondsValue * kRate + 0.5);
}

inline double centsToRatio(double cents)
{
    return std::pow(2.0, cents / 1200.0);
}

inline double dbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

// xorshift64*: small, fast and identical on every platform, so the image is bit-exact everywhere.
class Random
{
public:
    explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull)
    {
        if (m_state == 0)
            m_state = 1;
    }

    uint64_t next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    double bipolar() { return uniform() * 2.0 - 1.0; }
    double range(double low, double high) { return low + (high - low) * uniform(); }

private:
    uint64_t m_state;
};

// Direct form I biquad with the usual audio-cookbook designs.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double process(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    static Biquad lowpass(double frequency, double q);
    static Biquad highpass(double frequency, double q);
    // Band-pass with 0 dB gain at the centre.
    static Biquad bandpass(double frequency, double q);
    static Biquad peaking(double frequency, double q, double gainDb);
};

void filter(Signal& signal, Biquad biquad);

// Adds a exponentially decaying sinusoid starting at `start`: amplitude * e^(-t / tau) *
// sin(2 pi f t + phase), with tau derived from the time the mode needs to fall by 60 dB.
void addMode(Signal& signal, size_t start, double frequency, double amplitude, double t60,
             double phase = 0.0);

// Removes DC and sub-audio drift with a gentle one-pole high-pass at about 12 Hz.
void removeDc(Signal& signal);

// Silences the first `leadIn` samples, then fades in over `length` samples with a raised cosine.
void fadeIn(Signal& signal, size_t length, size_t leadIn = 0);
// Raised-cosine fade-out that reaches silence `silentTail` samples before the end.
void fadeOut(Signal& signal, size_t length, size_t silentTail = 48);

// Scales the signal so that its largest magnitude is `peak`.
void normalize(Signal& signal, double peak = 0.98);

// Scales the signal to just below full scale. When a few isolated spikes (the first instant of a
// pluck or a strike) would set the level and leave the body of the sound quiet in 8 bits, it is
// raised by up to 6 dB and the spikes are rounded off by a soft knee instead.
void limitTransients(Signal& signal);

// The finishing steps of every sampled region: an optional delay by `leadIn` silent samples, DC
// removal, a short fade-in, a fade-out to silence and transient-limited normalization.
void finishRegion(Signal& signal, size_t fadeInLength, size_t fadeOutLength, size_t leadIn = 0);

// Ends a decaying one-shot in digital silence: its last 40% decays by a further 40 dB, and after
// the last sample that would still be stored as `thresholdSteps` steps of the 8-bit image or more,
// a raised-cosine fade of `length` samples takes it to zero, so the tail neither stops while
// audible nor rattles on in isolated one-step spikes.
void fadeTailToSilence(Signal& signal, double thresholdSteps = 2.0, size_t length = 500);

// Soft saturation used by overdriven and breathy sources.
inline double softClip(double x)
{
    return std::tanh(x);
}

} // namespace waverom
