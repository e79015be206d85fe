#pragma once
// A repeating timer of one frame: every period (milliseconds) its callback runs on the UI thread,
// from that frame's idle work, measured on the platform's monotonic clock. A timer fires at most
// once per idle call, however late the idle comes. Releasing the last reference (forget) stops
// it; so does the end of its frame. Timers of different frames never meet.

#include "platform/vstgui/BaseObject.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace VSTGUI
{

class CFrame;
class CVSTGUITimer;

// The running timers of one frame.
class TimerList
{
public:
    TimerList() = default;
    // Stops every timer still running here.
    ~TimerList();
    TimerList(const TimerList&) = delete;
    TimerList& operator=(const TimerList&) = delete;

    // Runs every due timer; called by the frame's idle work.
    void runDue();
    size_t runningCount() const { return m_running.size(); }

private:
    friend class CVSTGUITimer;
    std::vector<CVSTGUITimer*> m_running;
};

class CVSTGUITimer : public CBaseObject
{
public:
    using Callback = std::function<void(CVSTGUITimer*)>;

    // A timer of frame's editor; without a frame it never runs.
    CVSTGUITimer(CFrame* frame, Callback callback, uint32_t fireTime, bool doStart = true);
    ~CVSTGUITimer() override;

    // False when the timer has no frame (any more).
    bool start();
    bool stop();
    bool isRunning() const { return m_running; }
    uint32_t getFireTime() const { return m_fireTime; }
    // Takes effect from now on; a running timer restarts its period.
    void setFireTime(uint32_t milliseconds);

    // How many timer objects exist in the module, in every frame (tests and leak checks).
    static size_t existingTimerCount();

private:
    friend class TimerList;
    void fire(uint64_t now);

    TimerList* m_list;
    Callback m_callback;
    uint32_t m_fireTime;
    uint64_t m_due = 0;
    bool m_running = false;
};

} // namespace VSTGUI
