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
        if (m_counter >= m_delaySamples)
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
        if (m_value <= kThreshold)
        {
            finishAttack(decayTime, sustainLevel, rate);
        }
        else
        {
            const float next = (m_multiplier + 1.0f) * m_value;
            const bool stalled = next == m_value; // no progress left in single precision
            m_value = next;
            if (stalled)
                finishAttack(decayTime, sustainLevel, rate);
        }
        break;
    case Decay:
        if (sustainLevel >= m_value)
        {
            m_stage = Sustain;
        }
        else
        {
            const float next = (m_multiplier + 1.0f) * m_value;
            if (next == m_value)
                m_stage = Sustain;
            m_value = next;
        }
        break;
    default: // Sustain and End hold; Release steps inline
        break;
    }
}

float Envelope::releaseStart()
{
    if (m_stage == Attack)
        m_value = 1.0f - m_value;
    return m_value;
}

void Envelope::release(float releaseTime, float rate)
{
    const float start = releaseStart();
    if (start >= kThreshold)
    {
        m_multiplier = std::log(kThreshold / start) / (rate * releaseTime);
        m_value = start;
        m_stage = Release;
    }
    else
    {
        m_value = 0;
        m_stage = End;
    }
}

void Envelope::fastRelease(float rate)
{
    const float start = releaseStart();
    if (start >= kThreshold)
    {
        m_multiplier = std::log(kThreshold / start) * 50.0f / rate;
        m_value = start;
        m_stage = Release;
    }
    else
    {
        m_value = 0;
        m_stage = End;
    }
}

} // namespace zulib
