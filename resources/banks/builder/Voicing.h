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

// Key scaling of level (on the second curve: -1 at note 36, -0.75 at 60, 0 at 84, +1 from 96)
// with which a source that would fold at the top keys hands over to one that cannot.
constexpr int kTopHandOver = 30;
// The level a faded source gains so that it sounds at note 60 as it did unscaled.
constexpr int kTopHandOverMiddle = 8;

// A single-cycle source (and a held sampled loop) never starts faster than the shortest attack
// of its kind, at any velocity or key; sources pitched far above the key fold down; a cycle
// pitched above the key hands over to a sine at its pitch towards the top of the keyboard.
Patch finish(Patch patch);

// A ring-modulated S1/S2 pair (of a two-source patch) hands over to a pair of sines that ring the
// same way and cannot fold: S3/S4 copy S1/S2 as sines, silent in the middle of the keyboard and
// in between notes 84 and 96, while S1/S2 go out.
Patch ringHandOver(Patch patch);

} // namespace banks
