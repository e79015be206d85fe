/*
 * Keeps timelines in playing order and finds their end, which sets how long a render runs.
 */
#include "Timeline.h"

#include <algorithm>

namespace render
{

void sortTimeline(Timeline& timeline)
{
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
}

int64_t lastFrame(const Timeline& timeline)
{
    // Scans every event instead of taking the last one, so the result does not depend on the
    // timeline being sorted.
    int64_t last = 0;
    for (const TimedEvent& event : timeline)
        last = std::max(last, event.frame);
    return last;
}

} // namespace render
