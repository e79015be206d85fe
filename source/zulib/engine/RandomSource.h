#pragma once
// The engine's one random source: uniform integers 0..32767, drawn for the LFO's random shape
// and the start position of looped samples. A linear congruential generator, so a seed makes a
// render repeatable in tests.

#include <cstdint>

namespace zulib
{

class RandomSource
{
public:
    static constexpr int kMaximum = 32767;

    void seed(uint32_t value) { m_state = value; }
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state = 1;
};

} // namespace zulib
