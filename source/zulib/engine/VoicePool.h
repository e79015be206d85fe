#pragma once
// Storage for every voice an engine can hold, allocated once when the engine is built: a note-on
// takes a slot and a finished (or faded) voice gives it back, so playing never touches the heap.
// Voices are held through VoicePtr, an owning pointer that returns its slot to the pool.

#include "zulib/engine/Voice.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace zulib
{

class VoicePool
{
public:
    // Gives a voice's slot back to its pool.
    struct Return
    {
        VoicePool* pool = nullptr;
        void operator()(Voice* voice) const { pool->release(voice); }
    };
    using Ptr = std::unique_ptr<Voice, Return>;

    explicit VoicePool(int capacity)
        : m_storage(std::make_unique<Slot[]>(static_cast<size_t>(capacity))), m_capacity(capacity)
    {
        m_free.reserve(static_cast<size_t>(capacity));
        for (int i = capacity; i-- > 0;)
            m_free.push_back(m_storage[static_cast<size_t>(i)].voice());
    }
    VoicePool(const VoicePool&) = delete;
    VoicePool& operator=(const VoicePool&) = delete;

    // A voice built in a free slot, or null when every slot is taken.
    template <typename... Arguments> Ptr acquire(Arguments&&... arguments)
    {
        if (m_free.empty())
            return Ptr(nullptr, Return{this});
        Voice* slot = m_free.back();
        m_free.pop_back();
        return Ptr(new (slot) Voice(std::forward<Arguments>(arguments)...), Return{this});
    }

    int capacity() const { return m_capacity; }
    int available() const { return static_cast<int>(m_free.size()); }

private:
    struct Slot
    {
        alignas(Voice) std::byte bytes[sizeof(Voice)];
        Voice* voice() { return reinterpret_cast<Voice*>(bytes); }
    };

    void release(Voice* voice)
    {
        voice->~Voice();
        m_free.push_back(voice); // never beyond the capacity reserved at construction
    }

    std::unique_ptr<Slot[]> m_storage;
    int m_capacity;
    std::vector<Voice*> m_free;
};

using VoicePtr = VoicePool::Ptr;

} // namespace zulib
