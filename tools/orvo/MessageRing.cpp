/*
 * Records sit back to back in one fixed byte buffer, each an 8-byte header (length field, then
 * frame) followed by its bytes, and may wrap past the buffer's end. m_head and m_tail count bytes
 * ever written and read: their difference is the fill, their remainder by the buffer size the
 * position. Each side stores its counter with release only after copying, and loads the other's
 * with acquire.
 */
#include "MessageRing.h"

#include <algorithm>
#include <cstring>

namespace orvo
{
namespace
{
// Each record: its length (the top bit says it carries an arrival frame), the frame, the bytes.
constexpr size_t kHeaderBytes = 8;
constexpr uint32_t kTimedBit = 0x80000000u;
// The top bit of the length field is the timed flag, so a message's size must fit in the 31 bits
// below it.
constexpr size_t kLargestMessage = kTimedBit - 1;
} // namespace

// Smaller capacities are raised to 64 bytes, so an empty ring always has room for a header and a
// short message.
MessageRing::MessageRing(size_t capacityBytes) : m_buffer(std::max<size_t>(capacityBytes, 64)) {}

// With a 64-byte buffer, 10 bytes written at position 60 go 4 to the end and 6 to the start; when
// nothing wraps, the second copy has size 0.
void MessageRing::copyIn(uint64_t at, const uint8_t* bytes, size_t size)
{
    const size_t start = static_cast<size_t>(at % m_buffer.size());
    const size_t first = std::min(size, m_buffer.size() - start);
    std::memcpy(m_buffer.data() + start, bytes, first);
    std::memcpy(m_buffer.data(), bytes + first, size - first);
}

void MessageRing::copyOut(uint64_t at, uint8_t* out, size_t size) const
{
    const size_t start = static_cast<size_t>(at % m_buffer.size());
    const size_t first = std::min(size, m_buffer.size() - start);
    std::memcpy(out, m_buffer.data() + start, first);
    std::memcpy(out + first, m_buffer.data(), size - first);
}

bool MessageRing::push(const uint8_t* bytes, size_t size)
{
    return pushRecord(bytes, size, static_cast<uint32_t>(size), 0);
}

bool MessageRing::push(const uint8_t* bytes, size_t size, uint32_t frame)
{
    return pushRecord(bytes, size, static_cast<uint32_t>(size) | kTimedBit, frame);
}

bool MessageRing::pushRecord(const uint8_t* bytes, size_t size, uint32_t lengthField, uint32_t frame)
{
    const uint64_t head = m_head.load(std::memory_order_relaxed);
    const uint64_t tail = m_tail.load(std::memory_order_acquire);
    const size_t used = static_cast<size_t>(head - tail);
    // Empty messages are refused, so nextSize returning 0 always means an empty ring. With 64
    // bytes and 50 used, 14 are free: a 3-byte message (11 with its header) fits, a 7-byte one
    // (15) is refused.
    if (size == 0 || size > kLargestMessage || kHeaderBytes + size > m_buffer.size() - used)
    {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    uint8_t header[kHeaderBytes];
    std::memcpy(header, &lengthField, 4);
    std::memcpy(header + 4, &frame, 4);
    copyIn(head, header, kHeaderBytes);
    copyIn(head + kHeaderBytes, bytes, size);
    m_head.store(head + kHeaderBytes + size, std::memory_order_release);
    return true;
}

void MessageRing::readHeader(uint32_t& lengthField, uint32_t& frame) const
{
    lengthField = 0;
    frame = 0;
    const uint64_t tail = m_tail.load(std::memory_order_relaxed);
    const uint64_t head = m_head.load(std::memory_order_acquire);
    // With nothing published, the zeroed fields make nextSize return 0 and nextFrame false.
    if (head - tail < kHeaderBytes)
        return;
    uint8_t header[kHeaderBytes];
    copyOut(tail, header, kHeaderBytes);
    std::memcpy(&lengthField, header, 4);
    std::memcpy(&frame, header + 4, 4);
}

size_t MessageRing::nextSize() const
{
    uint32_t lengthField = 0;
    uint32_t frame = 0;
    readHeader(lengthField, frame);
    return lengthField & ~kTimedBit;
}

bool MessageRing::nextFrame(uint32_t& frame) const
{
    uint32_t lengthField = 0;
    readHeader(lengthField, frame);
    return (lengthField & kTimedBit) != 0;
}

void MessageRing::pop(uint8_t* out)
{
    const size_t size = nextSize();
    if (size == 0)
        return;
    const uint64_t tail = m_tail.load(std::memory_order_relaxed);
    copyOut(tail + kHeaderBytes, out, size);
    m_tail.store(tail + kHeaderBytes + size, std::memory_order_release);
}

void MessageRing::drop()
{
    const size_t size = nextSize();
    if (size == 0)
        return;
    m_tail.store(m_tail.load(std::memory_order_relaxed) + kHeaderBytes + size, std::memory_order_release);
}

} // namespace orvo
