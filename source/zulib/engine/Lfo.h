#pragma once
// The engine's one LFO, shared by every voice and never restarted. Its output moves in steps of
// 1/64 and holds each new value for 17 ms, so sources recompute their pitch only now and then;
// the phase runs on every sample regardless.

#include "zulib/engine/RandomSource.h"
#include "zulib/patch/Single.h"

#include <cstdint>

namespace zulib
{

class Lfo
{
public:
    // Phase 0, output 0, no hold, and a fresh random value for the random shape.
    void reset(RandomSource& random);
    // One sample at rate; returns -1..+1 in steps of 1/64. Reads the single's speed, shape and
    // wheel mode live.
    float tick(const Single& single, float modWheel, float rate, RandomSource& random);

    float phase() const { return m_phase; }
    int output() const { return m_output; }

private:
    static float randomValue(RandomSource& random);

    float m_phase = 0;      // 0 <= phase < 1
    float m_heldRandom = 0; // -1..+1
    int8_t m_output = 0;    // -64..+64
    int m_holdCounter = 0;  // samples before the output may change again
};

} // namespace zulib
