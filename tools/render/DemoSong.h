#pragma once
// The built-in demo: about 30 seconds that walk through factory programs of several banks.

#include "Timeline.h"

namespace render
{

Timeline demoTimeline(double sampleRate);

} // namespace render
