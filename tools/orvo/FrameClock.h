#pragma once
// The clock that live MIDI and the audio blocks share (see EventTiming.h): the system's
// monotonic clock in frames of the stream. The audio callback takes each block's start from it
// (smoothed, BlockStarts); an input that hands over messages from a thread of its own (the ALSA
// sequencer, the computer keyboard) stamps each with the frame it is due at: its arrival one
// block later, so it plays at its place in the block after the one playing when it came. JACK
// MIDI needs no such delay: it is read in the audio callback itself, with its frame offsets.

#include "EventTiming.h"

namespace orvo
{

class FrameClock
{
public:
    // Main thread, while no audio runs: the stream's rate and block.
    void start(double rate, uint32_t blockFrames);
    double rate() const { return m_rate; }

    // Any thread: the frame now, and the frame a message that arrives now is due at.
    uint32_t now() const { return m_steady.now(); }
    uint32_t dueAt(uint32_t arrival) const { return arrival + m_block; }
    uint32_t dueNow() const { return dueAt(now()); }
    // Audio thread, once at the start of each block: the frame the block starts at.
    uint32_t blockStart(uint32_t frames) { return m_blocks.next(now(), frames); }

private:
    double m_rate = 48000;
    uint32_t m_block = 256;
    SteadyFrames m_steady;
    BlockStarts m_blocks;
};

} // namespace orvo
