#pragma once
// A design-time estimate of how loud a patch plays, used to stage the volume of every factory
// single: a chord must leave headroom, and a single note must be clearly audible.

#include "PatchDsl.h"

namespace banks
{

// Sum of the peak levels of the sources that sound when `note` is struck with `velocity`, times
// the gain of the patch volume: the output peak of one note when every waveform peaks at 1.
double estimatedPeak(const Patch& patch, int note, int velocity);

// True when at least one source is heard on a key held for a second: not muted, not silenced by
// a missing pressure, with a level above nothing and a delay well below a second.
bool hasAudibleSource(const Patch& patch);

// Moves the volume so that one hard-struck note peaks at most near `ceiling` and a middle note
// at velocity 100 reaches at least `floor`; a volume already in between stays as designed.
Patch stageVolume(Patch patch, double floor = 0.12, double ceiling = 0.26);

} // namespace banks
