/*
 * Keeps a pool of byte buffers whose storage is reserved in the constructor. take copies a message
 * into the last free buffer and swaps that buffer out to the caller. giveBack swaps a returned
 * buffer's storage back into the pool, so the same storage passes between the pool and the events.
 */
#include "zulib/plugin/SysexStore.h"

#include "base/log.h"

namespace zulib
{

SysexStore::SysexStore()
{
    m_free.resize(kBuffers);
    for (std::vector<uint8_t>& buffer : m_free)
        buffer.reserve(kCapacity);
}

bool SysexStore::take(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out)
{
    if (size > kCapacity)
    {
        LOG_LINE("Refusing a SysEx message of " << size << " bytes, longer than " << kCapacity);
        return false;
    }
    if (m_free.empty())
    {
        LOG_LINE("Refusing a SysEx message of " << size << " bytes, " << kBuffers
                                                << " messages are already waiting");
        return false;
    }
    std::vector<uint8_t>& buffer = m_free.back();
    buffer.assign(bytes, bytes + size);
    out.swap(buffer);
    m_free.pop_back(); // the vector left behind holds out's former storage, if any
    return true;
}

void SysexStore::giveBack(std::vector<uint8_t>& buffer)
{
    // Only a capacity of exactly kCapacity is taken as storage from this store. The size check
    // keeps the pool from growing past kBuffers.
    if (buffer.capacity() != kCapacity || m_free.size() == kBuffers)
        return;
    buffer.clear();
    m_free.emplace_back();
    m_free.back().swap(buffer);
}

} // namespace zulib
