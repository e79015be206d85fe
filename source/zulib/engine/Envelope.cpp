#include "zulib/engine/Envelope.h"

#include <cmath>

namespace zulib
{

namespace
{
const float kLogThreshold = std::log(Envelope::kThreshold);
}

void Envelope::start(int delaySamples, float attackTime)
{
    m_counter = 0;
    m_value = 0;
    m_stage = Delay;
    m_delaySamples = delaySamples;
    m_attackTime = attackTime;
}

void Envelope::finishAttack(float decayTime, float sustainLevel, float rate)
{
    const float decayStart = 1.0f - m_value;
    m_stage = Decay;
    m_value = decayStart;
    m_multiplier = std::log(sustainLevel / decayStart) / (decayTime * rate);
}

void Envelope::step(float decayTime, float sustainLevel, float rate)
{
    switch (m_stage)
    {
    case Delay:
        if (++m_counter >= m_delaySamples)
        {
            m_stage = Attack;
            if (m_attackTime > 0)
            {
                m_value = 1;
                m_multiplier = kLogThreshold / (m_attackTime * rate);
            }
            else
            {
                m_value = 0; // finishes on the next sample
            }
        }
        break;
    case Attack:
        if (m_value <= kThreshold || moveStalls()) // no progress left in single precision
            finishAttack(decayTime, sustainLevel, rate);
        break;
    case Decay:
        if (sustainLevel >= m_value || moveStalls())
            m_stage = Sustain;
        break;
    default: // Sustain and End hold; Release steps inline
        break;
    }
}

template <typename Multiplier> void Envelope::enterRelease(Multiplier multiplier)
{
    if (m_stage == Attack)
        m_value = 1.0f - m_value;
    if (m_value >= kThreshold)
    {
        m_multiplier = multiplier(std::log(kThreshold / m_value));
        m_stage = Release;
    }
    else
    {
        m_value = 0;
        m_stage = End;
    }
}

void Envelope::release(float releaseTime, float rate)
{
    enterRelease([&](float logRatio) { return logRatio / (rate * releaseTime); });
}

void Envelope::fastRelease(float rate)
{
    enterRelease([&](float logRatio) { return logRatio * 50.0f / rate; });
}

} // namespace zulib
