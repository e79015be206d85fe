#pragma once
// What a change made under the engine lock has to tell the host adapter once the lock is
// released: parameters that moved, the switch of the current single, edits of the current
// single and of the bank. Fixed size, so the audio thread records and delivers without
// allocating; repeated changes of the same kind merge.

#include "zulib/patch/Parameters.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>

namespace zulib
{

struct PendingNotifications
{
    bool any = false;
    std::bitset<kParameterCount> parameters;
    std::array<float, kParameterCount> values{};
    bool programChanged = false;
    uint32_t program = 0;
    bool currentValuesChanged = false;
    uint32_t currentSingle = 0;
    // The changed bank entries first .. end - 1; a run when more than one entry changed or a run
    // was replaced as a whole.
    bool singlesChanged = false;
    bool singlesRun = false;
    uint32_t singlesFirst = 0;
    uint32_t singlesEnd = 0;

    void parameter(uint32_t index, float value)
    {
        parameters.set(index);
        values[index] = value;
        any = true;
    }

    void singles(uint32_t first, uint32_t count, bool run)
    {
        if (singlesChanged)
        {
            const uint32_t end = std::max(singlesEnd, first + count);
            first = std::min(singlesFirst, first);
            run = run || singlesRun || end - first > 1;
            singlesEnd = end;
        }
        else
        {
            singlesEnd = first + count;
        }
        singlesFirst = first;
        singlesRun = run;
        singlesChanged = true;
        any = true;
    }
};

} // namespace zulib
