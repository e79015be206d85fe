/*
 * A bounded ring with many producers and one consumer. A slot's sequence equals the position a
 * producer may fill, becomes position + 1 once filled, and becomes position + slot count once
 * taken. Producers claim positions by a compare-exchange on m_enqueue; only the consumer advances
 * m_dequeue.
 */
#include "zulib/plugin/MidiOutQueue.h"

#include <cstring>

namespace zulib
{

MidiOutQueue::MidiOutQueue()
{
    // Slot i starts out free for position i.
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i].sequence.store(i, std::memory_order_relaxed);
}

bool MidiOutQueue::push(const uint8_t* bytes, size_t size)
{
    if (size == 0 || size > kMessageBytes)
        return false;
    size_t position = m_enqueue.load(std::memory_order_relaxed);
    for (;;)
    {
        Slot& slot = m_slots[position % m_slots.size()];
        const size_t sequence = slot.sequence.load(std::memory_order_acquire);
        if (sequence == position)
        {
            // A failed exchange reloads position and the loop tries again.
            if (m_enqueue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                slot.size = size;
                std::memcpy(slot.bytes, bytes, size);
                slot.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (sequence < position)
        {
            return false; // full: the consumer has not taken this slot's last message yet
        }
        else
        {
            // Another producer has claimed this position already; start again from the newest one.
            position = m_enqueue.load(std::memory_order_relaxed);
        }
    }
}

size_t MidiOutQueue::pop(uint8_t* bytes)
{
    const size_t position = m_dequeue.load(std::memory_order_relaxed);
    Slot& slot = m_slots[position % m_slots.size()];
    if (slot.sequence.load(std::memory_order_acquire) != position + 1)
        return 0; // empty, or a producer is still copying its message in
    const size_t size = slot.size;
    std::memcpy(bytes, slot.bytes, size);
    // This frees the slot for one lap later: with 256 slots, position 3 reopens for position 259.
    slot.sequence.store(position + m_slots.size(), std::memory_order_release);
    m_dequeue.store(position + 1, std::memory_order_relaxed);
    return size;
}

} // namespace zulib
