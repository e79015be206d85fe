#include "Voicing.h"

#include <algorithm>

namespace banks
{

Patch finish(Patch patch)
{
    for (Src& s : patch.src)
    {
        const bool cycle = s.wave <= kLastCycleWave;
        const bool held = s.sustain >= kSustainedLevel;
        // A sampled wave starts on its recording's own onset: only a held loop needs a swell.
        if (cycle || held)
        {
            const int shortest = held || s.delay > 0 ? kSustainedAttack : kStrikeAttack;
            s.attack = std::max(s.attack, shortest);
            // Velocity and key may still shorten the attack, but not below the shortest.
            int spare = s.attack - shortest;
            s.velTime = std::max(s.velTime, -spare);
            spare += std::min(s.velTime, 0);
            s.ksTime = std::max(s.ksTime, -spare);
        }
        while (!s.fixed && s.semis > kHighestTransposition)
            s.semis -= 12;
    }
    return patch;
}

} // namespace banks
