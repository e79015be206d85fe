#include "platform/vstgui/Timer.h"

#include "platform/vstgui/Frame.h"
#include "platform/vstgui/platform/Platform.h"

#include <algorithm>
#include <atomic>

namespace VSTGUI
{
namespace
{
// Only counted, never used to reach a timer: frames keep their own.
std::atomic<size_t> g_existingTimers{0};
} // namespace

TimerList::~TimerList()
{
    for (CVSTGUITimer* timer : m_running)
    {
        timer->m_running = false;
        timer->m_list = nullptr;
    }
}

void TimerList::runDue()
{
    const uint64_t now = platform::monotonicMilliseconds();
    // Callbacks may start, stop or release timers (their own included): work on a snapshot
    // and fire only those still running, each holding a reference while it runs.
    const std::vector<CVSTGUITimer*> snapshot = m_running;
    for (CVSTGUITimer* timer : snapshot)
    {
        if (std::find(m_running.begin(), m_running.end(), timer) == m_running.end() || timer->m_due > now)
            continue;
        timer->remember();
        timer->fire(now);
        timer->forget();
    }
}

CVSTGUITimer::CVSTGUITimer(CFrame* frame, Callback callback, uint32_t fireTime, bool doStart)
    : m_list(frame != nullptr ? &frame->getTimers() : nullptr), m_callback(std::move(callback)),
      m_fireTime(std::max<uint32_t>(fireTime, 1))
{
    ++g_existingTimers;
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer()
{
    stop();
    --g_existingTimers;
}

bool CVSTGUITimer::start()
{
    if (m_list == nullptr)
        return false;
    m_due = platform::monotonicMilliseconds() + m_fireTime;
    if (!m_running)
    {
        m_running = true;
        m_list->m_running.push_back(this);
    }
    return true;
}

bool CVSTGUITimer::stop()
{
    if (!m_running)
        return false;
    m_running = false;
    if (m_list != nullptr)
        std::erase(m_list->m_running, this);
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

size_t CVSTGUITimer::existingTimerCount()
{
    return g_existingTimers;
}

} // namespace VSTGUI
