/*
 * Runs a source's exponential envelope one sample at a time. start arms the delay; then step
 * (called by the header's tick) or render moves it through delay, attack, decay and sustain, and
 * release or fastRelease begin the fall to End. tick and render read and write the same stage,
 * value and multiplier, so a voice may switch between them from one call to the next. Each
 * segment's multiplier is worked out once, when the segment starts, from the log of the ratio it
 * must cover divided by its length in samples.
 */
#include "zulib/engine/Envelope.h"

#include <cmath>

namespace zulib
{

namespace
{
// ln(0.001), about -6.91: the log ratio that every segment falling to the threshold has to cover.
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

void Envelope::enterAttack(float rate)
{
    m_stage = Attack;
    if (m_attackTime > 0)
    {
        m_value = 1;
        // The value falls to about the threshold in attackTime x rate samples. At 48 kHz and 0.01
        // s that is 480 samples, so k is about -6.91 / 480, or -0.0144.
        m_multiplier = kLogThreshold / (m_attackTime * rate);
    }
    else
    {
        // Zero already passes the threshold test, so the decay then starts from an output of 1.
        m_value = 0; // finishes on the next sample
    }
}

void Envelope::finishAttack(float decayTime, float sustainLevel, float rate)
{
    // The decay starts from the output the attack reached, about 0.999 after a full attack, so the
    // level does not jump.
    const float decayStart = 1.0f - m_value;
    m_stage = Decay;
    m_value = decayStart;
    // If the sustain level is above the start, k is positive, and the Decay test ends the stage on
    // its first step.
    m_multiplier = std::log(sustainLevel / decayStart) / (decayTime * rate);
}

void Envelope::step(float decayTime, float sustainLevel, float rate)
{
    switch (m_stage)
    {
    case Delay:
        // Even a delay of 0 spends the first tick here; that tick enters the attack and outputs 0.
        if (++m_counter >= m_delaySamples)
            enterAttack(rate);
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

template <typename Finished, typename Output>
int Envelope::moveStage(int n, float level, float* __restrict amplitudes, int count, Finished finished,
                        Output output)
{
    // The same step as moveStalls, with the value held in a register.
    const float factor = m_multiplier + 1.0f;
    float value = m_value;
    for (; n < count; ++n)
    {
        // finished is tested before the step, so a stage that is already done writes nothing here
        // and the caller's transition writes sample n.
        if (finished(value))
            break;
        const float next = factor * value;
        if (next == value)
            break;
        value = next;
        amplitudes[n] = level * output(value);
    }
    m_value = value;
    return n;
}

int Envelope::render(float level, float* __restrict amplitudes, int count, float decayTime,
                     float sustainLevel, float rate, int& endedAt)
{
    endedAt = -1;
    int delayed = 0;
    int n = 0;
    while (n < count)
    {
        switch (m_stage)
        {
        case Delay:
            // Silent and still until the sample whose tick ends the delay.
            for (; n < count; ++n)
            {
                if (++m_counter >= m_delaySamples)
                {
                    enterAttack(rate);
                    // This sample both ends the delay and carries the attack's first output, just
                    // as tick returns it.
                    amplitudes[n++] = level * (1.0f - m_value);
                    break;
                }
                amplitudes[n] = 0;
                delayed = n + 1;
            }
            break;
        case Attack:
            n = moveStage(
                n, level, amplitudes, count, [](float value) { return value <= kThreshold; },
                [](float value) { return 1.0f - value; });
            if (n < count)
            {
                finishAttack(decayTime, sustainLevel, rate);
                amplitudes[n++] = level * m_value;
            }
            break;
        case Decay:
            n = moveStage(
                n, level, amplitudes, count, [sustainLevel](float value) { return sustainLevel >= value; },
                [](float value) { return value; });
            if (n < count)
            {
                m_stage = Sustain;
                amplitudes[n++] = level * m_value;
            }
            break;
        case Release:
            n = moveStage(
                n, level, amplitudes, count, [](float value) { return value <= kThreshold; },
                [](float value) { return value; });
            if (n < count)
            {
                m_stage = End;
                endedAt = n;
                // The first sample whose tick leaves the envelope ended.
                amplitudes[n++] = level * m_value;
            }
            break;
        default: // Sustain and End hold for the rest of the run
        {
            // An envelope that was already End when the run began reports the first held sample,
            // which is 0.
            if (m_stage == End && endedAt < 0)
                endedAt = n;
            const float amplitude = level * m_value;
            for (; n < count; ++n)
                amplitudes[n] = amplitude;
            break;
        }
        }
    }
    return delayed;
}

template <typename Multiplier> void Envelope::enterRelease(Multiplier multiplier)
{
    if (m_stage == Attack)
        m_value = 1.0f - m_value;
    // An output below the threshold has no room left to fall, so the release is skipped.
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
    // ln(threshold / v) x 50 / rate reaches the threshold in rate / 50 samples, which is 960 at 48
    // kHz.
    enterRelease([&](float logRatio) { return logRatio * 50.0f / rate; });
}

} // namespace zulib
