#pragma once
// Measured level staging: every factory single is played through the engine (built from the
// unlevelled bank images) and given the volume that brings a middle note to the target loudness,
// unless its loudest hard-struck note would then pass the peak ceiling.

#include "zulib/engine/IEngineListener.h"
#include "zulib/engine/Engine.h"

#include <cstdint>

namespace leveller
{

constexpr double kTargetLufs = -24.0; // note 60, velocity 100, first 2 s held, both channels
constexpr double kPeakCeiling = 0.7;  // notes 36, 60 and 84 at velocity 127 stay under -3 dBFS

struct Level
{
    int volume = 0;          // the staged volume, 0..99
    double lufs = 0;         // note 60 at that volume
    double peak = 0;         // the loudest of the hard-struck notes at that volume
    double measuredLufs = 0; // as built, before staging
};

// Measures single `index` of the engine's factory content and stages its volume. The engine
// plays at its own rate; whatever it played before is stopped first.
Level levelSingle(zulib::Engine& engine, uint32_t index);

// The volume whose gain lies nearest (in dB) to `gain` without passing `ceilingGain`.
int volumeForGain(double gain, double ceilingGain);

} // namespace leveller
