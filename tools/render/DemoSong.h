#pragma once
// The built-in demo: about 30 seconds that walk through factory programs of several banks.

#include "Timeline.h"

#include <string>
#include <vector>

namespace render
{

Timeline demoTimeline(double sampleRate);

// The demo's sections in playing order: who plays, and from when to when in seconds.
struct DemoSection
{
    std::string name;
    double start = 0;
    double end = 0;
};

std::vector<DemoSection> demoSections();

} // namespace render
