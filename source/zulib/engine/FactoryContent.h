#pragma once
// The factory singles as the engine starts with them: the twelve bank images read in bank order
// with the SysEx reader, accepting any channel; the multis they carry are dropped.

#include "zulib/patch/Single.h"

#include <vector>

namespace zulib
{

std::vector<Single> loadFactorySingles();

} // namespace zulib
