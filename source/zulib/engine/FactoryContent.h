#pragma once
// What every engine of the process starts from and only reads: the factory singles (the twelve
// bank images read in bank order with the SysEx reader, accepting any channel; the multis they
// carry are dropped) and the waveform table built from the wave ROM. Both are built once, by the
// first engine that asks (safe when instances start on several threads at once), and shared by
// all engines until the process ends.

#include "zulib/patch/Single.h"
#include "zulib/waves/Waveforms.h"

#include <vector>

namespace zulib
{

const std::vector<Single>& factorySingles();
const Waveforms& sharedWaveforms();

} // namespace zulib
