#include "EventTiming.h"

#include <chrono>
#include <cmath>

namespace orvo
{
namespace
{
// How fast the block estimate follows the clock: about 70 blocks to take half of a lasting
// difference, which averages the wake-up jitter of single callbacks down to a fiftieth.
constexpr double kFollow = 0.01;
// A difference of more than this many blocks is no jitter but a jump.
constexpr int32_t kJumpBlocks = 4;
} // namespace

uint32_t SteadyFrames::at(int64_t nanoseconds) const
{
    // Whole seconds and the rest apart, so the product stays exact for any uptime.
    const int64_t seconds = nanoseconds / 1000000000;
    const int64_t rest = nanoseconds % 1000000000;
    const auto perSecond = static_cast<uint64_t>(std::llround(m_rate));
    const uint64_t whole = static_cast<uint64_t>(seconds) * perSecond;
    const auto part = static_cast<uint64_t>(static_cast<double>(rest) * m_rate / 1e9);
    return static_cast<uint32_t>(whole + part);
}

uint32_t SteadyFrames::now() const
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return at(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

uint32_t BlockStarts::next(uint32_t measured, uint32_t frames)
{
    if (!m_started)
        m_streamFrames = measured; // counted from the first block, so the distance starts at 0
    const double offset = framesBetween(m_streamFrames, measured);
    if (!m_started || std::fabs(offset - m_offset) > static_cast<double>(kJumpBlocks) * frames)
    {
        m_started = true;
        m_offset = offset;
    }
    else
    {
        m_offset += kFollow * (offset - m_offset);
    }
    const uint32_t start =
        m_streamFrames + static_cast<uint32_t>(static_cast<int64_t>(std::lround(m_offset)));
    m_streamFrames += frames;
    return start;
}

uint32_t ArrivalFrames::next(uint32_t received, double sinceLast, double rate)
{
    uint32_t frame = received;
    if (m_started && std::isfinite(sinceLast) && sinceLast >= 0 && sinceLast < 3600)
    {
        const uint32_t spaced = m_last + static_cast<uint32_t>(std::lround(sinceLast * rate));
        const int32_t early = framesBetween(spaced, received);
        if (early >= 0)
            frame = early > m_maxLag ? received - static_cast<uint32_t>(m_maxLag) : spaced;
    }
    m_started = true;
    m_last = frame;
    return frame;
}

} // namespace orvo
