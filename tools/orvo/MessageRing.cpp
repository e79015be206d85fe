#include "MessageRing.h"

#include <algorithm>
#include <cstring>

namespace orvo
{
namespace
{
constexpr size_t kLengthBytes = 4;
}

MessageRing::MessageRing(size_t capacityBytes) : m_buffer(std::max<size_t>(capacityBytes, 64)) {}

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
    const uint64_t head = m_head.load(std::memory_order_relaxed);
    const uint64_t tail = m_tail.load(std::memory_order_acquire);
    const size_t used = static_cast<size_t>(head - tail);
    if (size == 0 || size > UINT32_MAX || kLengthBytes + size > m_buffer.size() - used)
    {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(size);
    uint8_t prefix[kLengthBytes];
    std::memcpy(prefix, &length, kLengthBytes);
    copyIn(head, prefix, kLengthBytes);
    copyIn(head + kLengthBytes, bytes, size);
    m_head.store(head + kLengthBytes + size, std::memory_order_release);
    return true;
}

size_t MessageRing::nextSize() const
{
    const uint64_t tail = m_tail.load(std::memory_order_relaxed);
    const uint64_t head = m_head.load(std::memory_order_acquire);
    if (head - tail < kLengthBytes)
        return 0;
    uint8_t prefix[kLengthBytes];
    copyOut(tail, prefix, kLengthBytes);
    uint32_t length = 0;
    std::memcpy(&length, prefix, kLengthBytes);
    return length;
}

void MessageRing::pop(uint8_t* out)
{
    const size_t size = nextSize();
    if (size == 0)
        return;
    const uint64_t tail = m_tail.load(std::memory_order_relaxed);
    copyOut(tail + kLengthBytes, out, size);
    m_tail.store(tail + kLengthBytes + size, std::memory_order_release);
}

void MessageRing::drop()
{
    const size_t size = nextSize();
    if (size == 0)
        return;
    m_tail.store(m_tail.load(std::memory_order_relaxed) + kLengthBytes + size, std::memory_order_release);
}

} // namespace orvo
