/*
 * Keeps the undo steps in a deque with the cursor m_done. A push drops the steps taken back and
 * the oldest step beyond kCapacity. Every access first settles a pending forgetSoon by clearing
 * everything.
 */
#include "zueditor/EditHistory.h"

bool EditStep::changesAnything() const
{
    for (const ParameterChange& change : parameters)
    {
        if (change.before != change.after)
            return true;
    }
    if (nameBefore != nameAfter)
        return true;
    return singlesBefore != singlesAfter;
}

void EditHistory::settle()
{
    if (m_stale.exchange(false))
        clear();
}

size_t EditHistory::size()
{
    settle();
    return m_steps.size();
}

void EditHistory::push(EditStep step)
{
    settle();
    // Example: five steps, three of them done. The two steps taken back are dropped, and the new
    // step makes four steps, all of them done.
    m_steps.resize(m_done);
    m_steps.push_back(std::move(step));
    if (m_steps.size() > kCapacity)
        m_steps.pop_front();
    m_done = m_steps.size();
}

const EditStep* EditHistory::nextUndo()
{
    settle();
    return m_done > 0 ? &m_steps[m_done - 1] : nullptr;
}

void EditHistory::undone()
{
    if (m_done > 0)
        --m_done;
}

const EditStep* EditHistory::nextRedo()
{
    settle();
    return m_done < m_steps.size() ? &m_steps[m_done] : nullptr;
}

void EditHistory::redone()
{
    if (m_done < m_steps.size())
        ++m_done;
}

void EditHistory::clear()
{
    m_steps.clear();
    m_done = 0;
}
