#pragma once
// How often, and for how long, the machine takes the processor away from a thread that never
// gives it up: a thread reads the clock without pause and counts the gaps between two readings.
// A gap without a context switch of the thread was spent outside it by the machine (interrupts,
// or the virtual CPU not running at all); with one, another thread ran.

namespace bench
{

struct StallFigures
{
    double seconds = 0;
    long gapsOver10us = 0;
    long gapsOver50us = 0;
    long gapsOver200us = 0;
    double longestUs = 0;
    long gapsOver50usWithoutSwitch = 0; // in which no other thread ran
    double longestWithoutSwitchUs = 0;
};

// Spins on the calling thread for about the given time in runs of 0.4 s with short sleeps between
// them (a real-time thread that never sleeps would be stopped by the system).
StallFigures measureStalls(double seconds);

} // namespace bench
