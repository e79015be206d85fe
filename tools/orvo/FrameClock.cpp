/*
 * Readies the clock for a stream: its rate, its block and fresh smoothing.
 */
#include "FrameClock.h"

namespace orvo
{

void FrameClock::start(double rate, uint32_t blockFrames)
{
    m_rate = rate;
    m_block = blockFrames;
    m_steady = SteadyFrames(rate);
    m_blocks = BlockStarts();
}

} // namespace orvo
