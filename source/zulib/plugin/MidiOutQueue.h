#pragma once
// The messages the instrument sends to the host's MIDI output wait here until the audio thread
// hands them over at the end of its next block, which is when VST 2.4 hosts take MIDI from a
// plug-in. Any thread may push (the audio thread for the engine's replies, the UI thread for the
// editor's parameter-change messages); one thread at a time pops. Fixed storage, no lock: a push
// never waits and never allocates, and a message that finds the queue full is refused.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zulib
{

class MidiOutQueue
{
public:
    static constexpr size_t kMessages = 256;
    // Room for the longest message the instrument sends: a one-single dump of 97 bytes.
    static constexpr size_t kMessageBytes = 128;

    MidiOutQueue();
    MidiOutQueue(const MidiOutQueue&) = delete;
    MidiOutQueue& operator=(const MidiOutQueue&) = delete;

    // Copies the message in; false when it is empty, longer than kMessageBytes or the queue is
    // full.
    bool push(const uint8_t* bytes, size_t size);
    // Copies the oldest message into bytes (room for kMessageBytes) and returns its length; 0 when
    // nothing waits. One consumer at a time.
    size_t pop(uint8_t* bytes);

private:
    // Each slot's sequence number says whether it is free for the producer at a position or
    // filled for the consumer.
    struct Slot
    {
        std::atomic<size_t> sequence{0};
        size_t size = 0;
        uint8_t bytes[kMessageBytes];
    };

    std::array<Slot, kMessages> m_slots;
    std::atomic<size_t> m_enqueue{0};
    std::atomic<size_t> m_dequeue{0};
};

} // namespace zulib
