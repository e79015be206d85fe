#pragma once
// Finishing rules every factory single passes before it is staged and stored: starts without a
// click and sources that stay within hearing.

#include "PatchDsl.h"

namespace banks
{

// The last waveform of the single-cycle kind; the sampled waveforms follow it.
constexpr int kLastCycleWave = 204;

// Shortest attacks that keep a cycle's start from clicking, measured on the brightest bass and
// flute cycles at note 24: a sustained (or delayed) source swells in over 5 ms, a struck one
// over 1 ms and stays snappy.
constexpr int kSustainedAttack = 12; // 5 ms
constexpr int kStrikeAttack = 7;     // 1 ms
constexpr int kSustainedLevel = 20;  // sustain at or above this counts as held

// Transpositions above this many semitones fold down by octaves: a source two octaves over the
// top key already plays near the limit of hearing.
constexpr int kHighestTransposition = 24;

// A single-cycle source (and a held sampled loop) never starts faster than the shortest attack
// of its kind, at any velocity or key; sources pitched far above the key fold down.
Patch finish(Patch patch);

} // namespace banks
