#pragma once
// The time line that live MIDI is placed on: frames of the audio stream, counted modulo 2^32
// (at 48 kHz that wraps after a day; only distances of a few seconds are ever compared). Every
// input stamps a message with the frame it is due at; the audio callback knows the frame its
// block starts at and places each message at its own offset, so every message keeps its place
// relative to the others (constant latency, no jitter of a block's length).

#include <cstdint>

namespace orvo
{

// The signed distance in frames from one point of the time line to another.
inline int32_t framesBetween(uint32_t from, uint32_t to)
{
    return static_cast<int32_t>(to - from);
}

// The system's monotonic clock read as frames at the stream's rate.
class SteadyFrames
{
public:
    explicit SteadyFrames(double rate = 48000) : m_rate(rate) {}
    uint32_t at(int64_t nanoseconds) const;
    uint32_t now() const;

private:
    double m_rate;
};

// The start frames of the blocks of a stream that calls back at its own pace (ALSA, PulseAudio):
// the callbacks wake up with a jitter, the stream's frames do not. So the estimate counts the
// stream's frames and follows the clock only slowly; a jump (a stalled or restarted stream)
// takes the clock's reading as it is.
class BlockStarts
{
public:
    // Audio thread, once per block: the clock's frame when the callback began, the block's size.
    uint32_t next(uint32_t measured, uint32_t frames);

private:
    bool m_started = false;
    uint32_t m_streamFrames = 0; // the frames of the blocks so far
    double m_offset = 0;         // the smoothed distance from the stream's count to the clock
};

// The arrival frames of one input whose driver stamps its messages (ALSA through RtMidi, whose
// stamps say the time since the previous message) and whose messages reach us on a thread that
// may wake up late: the driver's spacing is kept, never placing a message later than the moment
// it reached us nor more than maxLag frames earlier.
class ArrivalFrames
{
public:
    explicit ArrivalFrames(uint32_t maxLag) : m_maxLag(static_cast<int32_t>(maxLag)) {}
    // received: the frame at which the message reached us; sinceLast: the driver's seconds since
    // the previous message (ignored for the first one).
    uint32_t next(uint32_t received, double sinceLast, double rate);

private:
    int32_t m_maxLag;
    bool m_started = false;
    uint32_t m_last = 0;
};

} // namespace orvo
