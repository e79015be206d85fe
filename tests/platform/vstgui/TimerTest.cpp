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
    auto* timer = new CVSTGUITimer([&](CVSTGUITimer*) { ++ticks; }, 1000);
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
    EXPECT_EQ(CVSTGUITimer::runningTimerCount(), 0u);
}

TEST(Timer, ACallbackMayReleaseItselfAndStartTheNextTimer)
{
    // The display's sequence: each step releases the timer that called it and starts the next.
    ManualClock clock;
    OffscreenFrame window({0, 0, 10, 10});
    std::vector<std::string> steps;
    CVSTGUITimer* running = nullptr;
    running = new CVSTGUITimer(
        [&](CVSTGUITimer* self)
        {
            steps.push_back("first");
            self->forget();
            running = new CVSTGUITimer(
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
    EXPECT_EQ(CVSTGUITimer::runningTimerCount(), 0u);
}

TEST(Timer, StopAndStartRestartThePeriod)
{
    ManualClock clock;
    int ticks = 0;
    CVSTGUITimer timer([&](CVSTGUITimer*) { ++ticks; }, 500, false);
    EXPECT_FALSE(timer.isRunning());
    clock.advance(600);
    CVSTGUITimer::runDueTimers();
    EXPECT_EQ(ticks, 0);
    timer.start();
    clock.advance(499);
    CVSTGUITimer::runDueTimers();
    EXPECT_EQ(ticks, 0);
    clock.advance(1);
    CVSTGUITimer::runDueTimers();
    EXPECT_EQ(ticks, 1);
    timer.stop();
    clock.advance(1000);
    CVSTGUITimer::runDueTimers();
    EXPECT_EQ(ticks, 1);
}
