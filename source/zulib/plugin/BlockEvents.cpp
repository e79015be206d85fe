#include "zulib/plugin/BlockEvents.h"

#include <algorithm>

namespace zulib
{
namespace
{
// Blocks rarely hold more events than this; below it an insertion sort, which needs no memory,
// keeps the block path free of allocations.
constexpr size_t kInsertionSortLimit = 64;

bool earlier(const MidiEvent& a, const MidiEvent& b)
{
    return a.sampleOffset < b.sampleOffset;
}
} // namespace

void orderBlockEvents(std::vector<MidiEvent>& events, int frames)
{
    const int32_t last = std::max(frames - 1, 0);
    for (MidiEvent& event : events)
        event.sampleOffset = std::clamp(event.sampleOffset, 0, last);

    if (std::is_sorted(events.begin(), events.end(), earlier))
        return;
    if (events.size() > kInsertionSortLimit)
    {
        std::stable_sort(events.begin(), events.end(), earlier);
        return;
    }
    for (size_t i = 1; i < events.size(); ++i)
    {
        if (!earlier(events[i], events[i - 1]))
            continue;
        MidiEvent moving = std::move(events[i]);
        size_t j = i;
        for (; j > 0 && earlier(moving, events[j - 1]); --j)
            events[j] = std::move(events[j - 1]);
        events[j] = std::move(moving);
    }
}

} // namespace zulib
