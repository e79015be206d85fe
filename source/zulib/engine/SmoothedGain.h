#pragma once
// The output gain the engine applies (volume table x channel volume x pan), smoothed so that a
// stepped control (the volume table, CC 7 in 128 steps, CC 10) glides instead of clicking. Every
// change of the target starts a straight per-sample ramp from the gain as it is to the new target
// that lasts 9 ms: a change always arrives within that time, a ramp to silence ends at exactly 0,
// and a slow sweep in steps of one controller value never jumps. A new target during a ramp starts
// the next ramp from where the gain is. The gain advances per sample, so it moves the same way
// however the render is split.

#include <algorithm>
#include <cmath>

namespace zulib
{

class SmoothedGain
{
public:
    static constexpr float kGlideSeconds = 0.009f;

    // The length of one glide at the given rate, in samples (at least one).
    static int glideSamples(float rate)
    {
        return rate > 0 ? std::max(1, static_cast<int>(std::lround(rate * kGlideSeconds))) : 1;
    }

    // Moves one sample toward target and returns the gain for that sample.
    float next(float target, int glideSamples)
    {
        if (target != m_target)
        {
            m_target = target;
            m_remaining = glideSamples;
            m_step = (target - m_value) / static_cast<float>(glideSamples);
        }
        if (m_remaining > 0)
            m_value = --m_remaining == 0 ? m_target : m_value + m_step;
        return m_value;
    }
    void reset(float value)
    {
        m_value = value;
        m_target = value;
        m_remaining = 0;
    }
    float value() const { return m_value; }

private:
    float m_value = 0;
    float m_target = 0;
    float m_step = 0;
    int m_remaining = 0; // samples left in the running glide
};

} // namespace zulib
