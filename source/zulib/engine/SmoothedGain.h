#pragma once
// The output gain the engine applies (volume table x channel volume x pan), smoothed so that a
// stepped control (the volume table, CC 7 in 128 steps, CC 10) glides instead of clicking. The
// gain moves toward its target by at most 0.1 dB per millisecond of the louder of the two, so
// small steps settle within a millisecond or two, a large jump becomes a short linear fade (at most
// about 90 ms from silence to full), and every sample moves the same way however the render is split.

#include <algorithm>
#include <cmath>

namespace zulib
{

class SmoothedGain
{
public:
    // The largest change per sample at the given rate, as a fraction of the louder of the gain
    // and its target: 0.1 dB of it per millisecond.
    static float stepPerSample(float rate)
    {
        constexpr float kDbPerMillisecond = 0.1f;
        // The fraction of the louder side that is 0.1 dB below it.
        const float perMillisecond = 1.0f - std::pow(10.0f, -kDbPerMillisecond / 20.0f);
        return rate > 0 ? perMillisecond * 1000.0f / rate : 1.0f;
    }

    // Moves one sample toward target and returns the gain for that sample.
    float next(float target, float stepPerSample)
    {
        const float limit = stepPerSample * std::max(m_value, target);
        m_value += std::clamp(target - m_value, -limit, limit);
        return m_value;
    }
    void reset(float value) { m_value = value; }
    float value() const { return m_value; }

private:
    float m_value = 0;
};

} // namespace zulib
