#pragma once
// A single-producer, single-consumer ring of whole MIDI messages (short messages and SysEx),
// lock-free and without allocation after construction: one thread pushes (a MIDI input's
// callback, or the UI thread for the computer keyboard), one thread pops (the audio callback),
// or the other way round for the plug-in's MIDI output. A message may carry the frame it is due
// at (on the time line of the audio stream, see FrameClock), so the audio callback can place it
// in its block where it belongs.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo
{

class MessageRing
{
public:
    explicit MessageRing(size_t capacityBytes);
    MessageRing(const MessageRing&) = delete;
    MessageRing& operator=(const MessageRing&) = delete;

    // Producer: false (and the message counted as dropped) when it does not fit now. Without a
    // frame the message plays at the start of the next block.
    bool push(const uint8_t* bytes, size_t size);
    bool push(const uint8_t* bytes, size_t size, uint32_t frame);
    // Consumer: the size of the next message, 0 when the ring is empty.
    size_t nextSize() const;
    // Consumer, after nextSize() said there is a message: whether it carries a frame, and which.
    bool nextFrame(uint32_t& frame) const;
    // Consumer: copies the next message into out (room for nextSize() bytes) and removes it.
    void pop(uint8_t* out);
    // Consumer: removes the next message unread.
    void drop();
    // Messages refused by push since the last call (any thread).
    uint32_t takeDropped() { return m_dropped.exchange(0); }

private:
    bool pushRecord(const uint8_t* bytes, size_t size, uint32_t lengthField, uint32_t frame);
    void readHeader(uint32_t& lengthField, uint32_t& frame) const;
    void copyIn(uint64_t at, const uint8_t* bytes, size_t size);
    void copyOut(uint64_t at, uint8_t* out, size_t size) const;

    std::vector<uint8_t> m_buffer;
    std::atomic<uint64_t> m_head{0}; // bytes written, ever (producer)
    std::atomic<uint64_t> m_tail{0}; // bytes read, ever (consumer)
    std::atomic<uint32_t> m_dropped{0};
};

} // namespace orvo
