#include "zulib/engine/WorkingBank.h"

#include <algorithm>

namespace zulib
{

WorkingBank::WorkingBank(const std::vector<Single>& singles)
    : m_singles(singles), m_isMarked(singles.size(), 0)
{
    m_marked.reserve(singles.size());
}

Single& WorkingBank::edit(uint32_t index)
{
    if (m_isMarked[index] == 0)
    {
        m_isMarked[index] = 1;
        m_marked.push_back(index); // within the room reserved for every position
        m_changed.store(true, std::memory_order_release);
    }
    return m_singles[index];
}

void WorkingBank::restore(std::vector<Single>& singles, std::span<const bool> groupRead, size_t groupSize)
{
    const size_t size = groupRead.size() * groupSize;
    singles.resize(size);
    for (size_t g = 0; g < groupRead.size(); ++g)
    {
        if (groupRead[g])
            continue;
        for (size_t i = g * groupSize; i < (g + 1) * groupSize; ++i)
            singles[i] = i < m_singles.size() ? m_singles[i] : Single{};
    }
    m_singles.swap(singles);
    if (m_isMarked.size() != size)
    {
        // Only a bank of another size than before grows or shrinks its marks.
        m_isMarked.resize(size, 0);
        m_marked.reserve(size);
    }
    // A position of a group read holds what the holder of a copy put there itself.
    auto kept = [&](uint32_t index) { return index < size && !groupRead[index / groupSize]; };
    for (uint32_t index : m_marked)
    {
        if (!kept(index) && index < m_isMarked.size())
            m_isMarked[index] = 0;
    }
    m_marked.erase(
        std::remove_if(m_marked.begin(), m_marked.end(), [&](uint32_t index) { return !kept(index); }),
        m_marked.end());
    m_changed.store(!m_marked.empty(), std::memory_order_release);
}

void WorkingBank::takeChanges(std::vector<Single>& copy)
{
    for (uint32_t index : m_marked)
    {
        if (index < copy.size())
            copy[index] = m_singles[index];
        m_isMarked[index] = 0;
    }
    m_marked.clear();
    m_changed.store(false, std::memory_order_release);
}

} // namespace zulib
