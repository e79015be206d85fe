#include "platform/vstgui/Timer.h"

#include "platform/vstgui/platform/Platform.h"

#include <algorithm>
#include <vector>

namespace VSTGUI
{
namespace
{
// Timers belong to the thread that runs the editor; each thread keeps its own list.
std::vector<CVSTGUITimer*>& runningTimers()
{
    thread_local std::vector<CVSTGUITimer*> timers;
    return timers;
}
} // namespace

CVSTGUITimer::CVSTGUITimer(Callback callback, uint32_t fireTime, bool doStart)
    : m_callback(std::move(callback)), m_fireTime(std::max<uint32_t>(fireTime, 1))
{
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer()
{
    stop();
}

bool CVSTGUITimer::start()
{
    m_due = platform::monotonicMilliseconds() + m_fireTime;
    if (!m_running)
    {
        m_running = true;
        runningTimers().push_back(this);
    }
    return true;
}

bool CVSTGUITimer::stop()
{
    if (!m_running)
        return false;
    m_running = false;
    std::erase(runningTimers(), this);
    return true;
}

void CVSTGUITimer::setFireTime(uint32_t milliseconds)
{
    m_fireTime = std::max<uint32_t>(milliseconds, 1);
    if (m_running)
        m_due = platform::monotonicMilliseconds() + m_fireTime;
}

void CVSTGUITimer::fire(uint64_t now)
{
    // The next period counts from now, so a late idle never brings a burst of catch-up calls.
    m_due = now + m_fireTime;
    if (m_callback)
        m_callback(this);
}

void CVSTGUITimer::runDueTimers()
{
    const uint64_t now = platform::monotonicMilliseconds();
    // Callbacks may start, stop or release timers (their own included): work on a snapshot
    // and fire only those still running, each holding a reference while it runs.
    const std::vector<CVSTGUITimer*> snapshot = runningTimers();
    for (CVSTGUITimer* timer : snapshot)
    {
        const auto& current = runningTimers();
        if (std::find(current.begin(), current.end(), timer) == current.end() || timer->m_due > now)
            continue;
        timer->remember();
        timer->fire(now);
        timer->forget();
    }
}

size_t CVSTGUITimer::runningTimerCount()
{
    return runningTimers().size();
}

} // namespace VSTGUI
