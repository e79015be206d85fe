#pragma once
// The engine's working bank: its singles in their positions, and a mark on every position changed
// since the owner last took the changes, so that a copy of the bank kept outside the engine
// follows it by copying only what changed. Every change goes through edit or restore. Like the
// engine it is used under the engine's lock, except changed(), which any thread may ask.

#include "zulib/patch/Single.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zulib
{

class WorkingBank
{
public:
    explicit WorkingBank(const std::vector<Single>& singles);
    WorkingBank(const WorkingBank&) = delete;
    WorkingBank& operator=(const WorkingBank&) = delete;

    uint32_t size() const { return static_cast<uint32_t>(m_singles.size()); }
    const Single& operator[](uint32_t index) const { return m_singles[index]; }
    const std::vector<Single>& singles() const { return m_singles; }

    // The single at index (inside the bank), to be changed in place: marks it.
    Single& edit(uint32_t index);

    // Puts in place the groups of groupSize singles that groupRead says were read, from singles,
    // and keeps the singles of the other groups; the bank takes the size groupRead gives it, a
    // position it did not hold before starting as an empty single. The old bank leaves in singles
    // (no allocation or free here). The positions of the groups read are not marked: a holder of a
    // copy of the bank takes them from singles before. Marks of kept positions stay.
    void restore(std::vector<Single>& singles, std::span<const bool> groupRead, size_t groupSize);

    // Whether a position has been marked since the changes were last taken; any thread may ask.
    bool changed() const { return m_changed.load(std::memory_order_acquire); }
    // Copies each marked single to its position in copy (which holds size() singles) and clears
    // the marks.
    void takeChanges(std::vector<Single>& copy);

private:
    std::vector<Single> m_singles;
    std::vector<uint32_t> m_marked;  // the marked positions, each once; room for every position
    std::vector<uint8_t> m_isMarked; // per position
    std::atomic<bool> m_changed{false};
};

} // namespace zulib
