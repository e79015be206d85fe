#include "zulib/engine/Lfo.h"

#include "zulib/engine/EngineTables.h"

#include <algorithm>

namespace zulib
{

float Lfo::randomValue(RandomSource& random)
{
    return static_cast<float>(random.next()) * 2.0f / static_cast<float>(RandomSource::kMaximum) - 1.0f;
}

void Lfo::reset(RandomSource& random)
{
    m_phase = 0;
    m_output = 0;
    m_holdCounter = 0;
    m_heldRandom = randomValue(random);
}

float Lfo::tick(const Single& single, float modWheel, float rate, RandomSource& random)
{
    int speed = single.lfoSpeed;
    if (single.vibWheelMode == 1) // the wheel speeds the LFO up
        speed = std::clamp(static_cast<int>(modWheel * 32.0f + 0.5f) + speed, 0, 100);

    const float old = m_phase;
    // Only whether the hold is still running matters, so the counter stops at 0 instead of
    // counting down for ever.
    if (m_holdCounter > 0)
        --m_holdCounter;
    const float next = old + 1.0f / (tables::lookup(tables::lfoPeriodTable, speed) * rate);
    m_phase = next - static_cast<float>(static_cast<int>(next));

    if (m_holdCounter > 0)
        return static_cast<float>(m_output) / 64.0f;

    float x = 0;
    switch (std::clamp(single.lfoShape, 0, 3))
    {
    case 0: // Tri: starts at -1, peaks at +1 at half cycle
        x = m_phase <= 0.5f ? 4.0f * m_phase - 1.0f : 4.0f * (1.0f - m_phase) - 1.0f;
        break;
    case 1: // Saw, rising
        x = 2.0f * m_phase - 1.0f;
        break;
    case 2: // Square, unipolar
        x = m_phase >= 0.5f ? 1.0f : 0.0f;
        break;
    default: // Random: a new value at each wrap of the phase seen while not holding
        if (old > m_phase)
            m_heldRandom = randomValue(random);
        x = m_heldRandom;
        break;
    }

    const int quantised = static_cast<int>(x * 64.0f);
    if (quantised != m_output)
    {
        m_output = static_cast<int8_t>(quantised);
        m_holdCounter = static_cast<int>(rate) * 17 / 1000;
    }
    return static_cast<float>(m_output) / 64.0f;
}

} // namespace zulib
