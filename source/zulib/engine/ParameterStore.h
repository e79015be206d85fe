#pragma once
// The 109 parameter values with their ramps. A change sets a target and a per-sample step; every
// sample advance() moves the pending ramps and lists the ids whose applied value moved, so the
// engine writes each intermediate value into the current single. Two fixed rings keep the moving
// ramps and the moved ids; their counts are the only atomics of the engine.

#include "zulib/patch/Parameters.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace zulib
{

class ParameterStore
{
public:
    static constexpr int kSmoothingSamples = 5000; // about 0.1 s at 49,920 Hz
    static constexpr float kInverseSmoothingSamples = 0.0002f;
    static constexpr float kNeverSet = -99999.0f;

    ParameterStore();
    ParameterStore(const ParameterStore&) = delete;
    ParameterStore& operator=(const ParameterStore&) = delete;

    // Starts a ramp of id toward value: over 5000 samples when smooth, else in one sample. A
    // ramp that is already moving restarts from the current value and keeps its ring slot.
    void setTarget(int id, float value, bool smooth);

    // Ends every ramp in place (current = target, step 0) and lists every id as moved, leaving
    // the ramp records pending; used once when the engine is built.
    void settleAll();

    // Once per sample: forgets the ids of the previous sample, then moves each pending ramp one
    // step and lists its id; a ramp that runs out lands exactly on its target.
    void advance();

    int changedCount() const { return m_changedCount.load(std::memory_order_relaxed); }
    // The k-th moved id of this sample, k < changedCount().
    int changedId(int k) const { return m_changed[(m_changedRead + k) % kParameterCount]; }
    int pendingCount() const { return m_pendingCount.load(std::memory_order_relaxed); }

    float currentValue(int id) const { return m_currentValues[id]; }
    float targetValue(int id) const { return m_targetValues[id]; }
    float step(int id) const { return m_steps[id]; }

    // Host-facing value 0..1 and the value in parameter units, written by the engine.
    std::array<float, kParameterCount> normalizedValues;
    std::array<float, kParameterCount> rawValues;

private:
    struct Ramp
    {
        int32_t id = -1;
        int32_t remaining = 0; // samples left; 0 = not pending
    };

    void markChanged(int id);

    std::array<float, kParameterCount> m_currentValues;
    std::array<float, kParameterCount> m_targetValues;
    std::array<float, kParameterCount> m_steps{};
    std::array<Ramp, kParameterCount> m_ramps{};

    std::array<int, kParameterCount> m_pending{}; // ids of moving ramps
    int m_pendingWrite = 0;
    int m_pendingRead = 0;
    std::atomic<int> m_pendingCount{0};

    std::array<int, kParameterCount> m_changed{}; // ids moved in the current sample
    int m_changedWrite = 0;
    int m_changedRead = 0;
    std::atomic<int> m_changedCount{0};
    std::array<bool, kParameterCount> m_inChanged{};
};

} // namespace zulib
