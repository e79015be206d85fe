/*
 * Ramps advance per sample through a ring of pending ids, and each moved id goes into a second
 * ring so the engine can read what changed in this sample. Each ring holds kParameterCount entries
 * and each id enters it at most once, so neither overflows.
 */
#include "zulib/engine/ParameterStore.h"

#include <utility>

namespace zulib
{

ParameterStore::ParameterStore()
{
    normalizedValues.fill(kNeverSet);
    rawValues.fill(kNeverSet);
    m_currentValues.fill(kNeverSet);
    m_targetValues.fill(kNeverSet);
}

void ParameterStore::setTarget(int id, float value, bool smooth)
{
    // Values start at kNeverSet, so the first real value for an id always passes this check.
    if (value == m_targetValues[id])
        return;
    m_targetValues[id] = value;
    Ramp& ramp = m_ramps[id];
    ramp.id = id;
    // A ramp still counting down already sits in the pending ring; adding it again would list it
    // twice.
    const bool alreadyPending = ramp.remaining != 0;
    const float delta = value - m_currentValues[id];
    if (smooth)
    {
        // For a delta of 1.0 the step is 0.0002 over 5000 samples; the last step is replaced by
        // the target itself.
        m_steps[id] = delta * kInverseSmoothingSamples;
        ramp.remaining = kSmoothingSamples;
    }
    else
    {
        m_steps[id] = delta;
        ramp.remaining = 1;
    }
    if (!alreadyPending)
    {
        m_pending[m_pendingWrite] = id;
        m_pendingWrite = (m_pendingWrite + 1) % kParameterCount;
        m_pendingCount.fetch_add(1);
    }
}

void ParameterStore::settleAll()
{
    for (int id = 0; id < kParameterCount; ++id)
    {
        m_currentValues[id] = m_targetValues[id];
        m_steps[id] = 0;
        markChanged(id);
    }
}

void ParameterStore::markChanged(int id)
{
    if (m_inChanged[id])
        return;
    m_inChanged[id] = true;
    m_changed[m_changedWrite] = id;
    m_changedWrite = (m_changedWrite + 1) % kParameterCount;
    m_changedCount.fetch_add(1);
}

void ParameterStore::advance()
{
    // Runs first, so the ids listed last sample are cleared before this sample lists its own.
    for (int count = m_changedCount.load(); count > 0; --count)
    {
        m_inChanged[m_changed[m_changedRead]] = false;
        m_changedRead = (m_changedRead + 1) % kParameterCount;
        m_changedCount.fetch_sub(1);
    }

    int k = 0;
    while (k < m_pendingCount.load())
    {
        const int position = (m_pendingRead + k) % kParameterCount;
        Ramp& ramp = m_ramps[m_pending[position]];
        const int id = ramp.id;
        markChanged(id);
        m_currentValues[id] += m_steps[id];
        if (--ramp.remaining > 0)
        {
            ++k;
            continue;
        }
        // Land exactly on the target and drop the ramp in constant time: the finished slot
        // trades places with the front slot, which has already been visited this sample.
        m_currentValues[id] = m_targetValues[id];
        if (k > 0)
            std::swap(m_pending[position], m_pending[m_pendingRead]);
        m_pendingRead = (m_pendingRead + 1) % kParameterCount;
        m_pendingCount.fetch_sub(1);
    }
}

} // namespace zulib
