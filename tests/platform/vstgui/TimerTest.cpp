// Timers fire from the frame's idle work on the injected clock, once per idle however late,
// and stop when released.

#include "ToolkitFixture.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace toolkittest;

TEST(Timer, FiresEveryPeriodFromIdleAndStopsWhenReleased)
{
    ManualClock clock;
    OffscreenFrame window({0, 0, 10, 10});
    int ticks = 0;
    auto* timer = new CVSTGUITimer(
        window.frame, [&](CVSTGUITimer*) { ++ticks; }, 1000);
    window.frame->idle();
    EXPECT_EQ(ticks, 0);
    clock.advance(999);
    window.frame->idle();
    EXPECT_EQ(ticks, 0);
    clock.advance(1);
    window.frame->idle();
    EXPECT_EQ(ticks, 1);
    clock.advance(5000); // a host that stalled: one call, not five
    window.frame->idle();
    EXPECT_EQ(ticks, 2);
    clock.advance(1000);
    window.frame->idle();
    EXPECT_EQ(ticks, 3);
    timer->forget();
    clock.advance(1000);
    window.frame->idle();
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(CVSTGUITimer::existingTimerCount(), 0u);
}

TEST(Timer, ACallbackMayReleaseItselfAndStartTheNextTimer)
{
    // The display's sequence: each step releases the timer that called it and starts the next.
    ManualClock clock;
    OffscreenFrame window({0, 0, 10, 10});
    std::vector<std::string> steps;
    CVSTGUITimer* running = nullptr;
    running = new CVSTGUITimer(
        window.frame,
        [&](CVSTGUITimer* self)
        {
            steps.push_back("first");
            self->forget();
            running = new CVSTGUITimer(
                window.frame,
                [&](CVSTGUITimer* second)
                {
                    steps.push_back("second");
                    second->forget();
                    running = nullptr;
                },
                2000);
        },
        1000);
    for (int i = 0; i < 40; ++i)
    {
        clock.advance(100);
        window.frame->idle();
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(running, nullptr);
    EXPECT_EQ(CVSTGUITimer::existingTimerCount(), 0u);
}

TEST(Timer, StopAndStartRestartThePeriod)
{
    ManualClock clock;
    OffscreenFrame window({0, 0, 10, 10});
    int ticks = 0;
    CVSTGUITimer timer(
        window.frame, [&](CVSTGUITimer*) { ++ticks; }, 500, false);
    EXPECT_FALSE(timer.isRunning());
    clock.advance(600);
    window.frame->idle();
    EXPECT_EQ(ticks, 0);
    timer.start();
    clock.advance(499);
    window.frame->idle();
    EXPECT_EQ(ticks, 0);
    clock.advance(1);
    window.frame->idle();
    EXPECT_EQ(ticks, 1);
    timer.stop();
    clock.advance(1000);
    window.frame->idle();
    EXPECT_EQ(ticks, 1);
}

TEST(Timer, TwoFramesOnOneThreadRunOnlyTheirOwnTimers)
{
    // Two editors in one host thread: each frame's idle fires its own timers, and the end of one
    // frame stops its timers without touching the other's.
    ManualClock clock;
    auto* first = new OffscreenFrame({0, 0, 10, 10});
    OffscreenFrame second({0, 0, 10, 10});
    int firstTicks = 0;
    int secondTicks = 0;
    CVSTGUITimer firstTimer(
        first->frame, [&](CVSTGUITimer*) { ++firstTicks; }, 100);
    CVSTGUITimer secondTimer(
        second.frame, [&](CVSTGUITimer*) { ++secondTicks; }, 100);
    clock.advance(100);
    first->frame->idle();
    EXPECT_EQ(firstTicks, 1);
    EXPECT_EQ(secondTicks, 0);
    EXPECT_EQ(first->frame->getTimers().runningCount(), 1u);
    EXPECT_EQ(second.frame->getTimers().runningCount(), 1u);
    second.frame->idle();
    EXPECT_EQ(firstTicks, 1);
    EXPECT_EQ(secondTicks, 1);

    delete first; // the frame goes before its timer is released
    EXPECT_FALSE(firstTimer.isRunning());
    EXPECT_FALSE(firstTimer.start()) << "a timer without its frame never runs again";
    clock.advance(100);
    second.frame->idle();
    EXPECT_EQ(firstTicks, 1);
    EXPECT_EQ(secondTicks, 2);
    EXPECT_TRUE(secondTimer.stop());
    EXPECT_EQ(second.frame->getTimers().runningCount(), 0u);
}

TEST(Timer, WithoutAFrameATimerNeverRuns)
{
    int ticks = 0;
    CVSTGUITimer timer(
        nullptr, [&](CVSTGUITimer*) { ++ticks; }, 1);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(timer.start());
    EXPECT_EQ(ticks, 0);
}
