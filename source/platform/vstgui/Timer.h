#pragma once
// A repeating timer: every period (milliseconds) its callback runs on the UI thread, from the
// frame's idle work, measured on the platform's monotonic clock. A timer fires at most once per
// idle call, however late the idle comes. Releasing the last reference (forget) stops it.

#include "platform/vstgui/BaseObject.h"

#include <cstdint>
#include <functional>

namespace VSTGUI
{

class CVSTGUITimer : public CBaseObject
{
public:
    using Callback = std::function<void(CVSTGUITimer*)>;

    CVSTGUITimer(Callback callback, uint32_t fireTime, bool doStart = true);
    ~CVSTGUITimer() override;

    bool start();
    bool stop();
    bool isRunning() const { return m_running; }
    uint32_t getFireTime() const { return m_fireTime; }
    // Takes effect from now on; a running timer restarts its period.
    void setFireTime(uint32_t milliseconds);

    // Runs every due timer of this thread; called by the frame's idle work.
    static void runDueTimers();
    // How many timers run on this thread (tests and leak checks).
    static size_t runningTimerCount();

private:
    void fire(uint64_t now);

    Callback m_callback;
    uint32_t m_fireTime;
    uint64_t m_due = 0;
    bool m_running = false;
};

} // namespace VSTGUI
