#pragma once
// Hosts may hand over a block's events out of order or with offsets outside the block. Before a
// block is rendered its events are put in render order, so each one takes effect within its own
// block: offsets clamped into 0..frames-1, then sorted by offset keeping the arrival order of
// events at the same offset.

#include "zulib/engine/MidiEvent.h"

#include <vector>

namespace zulib
{

void orderBlockEvents(std::vector<MidiEvent>& events, int frames);

} // namespace zulib
