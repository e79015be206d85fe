#include "Voicing.h"

#include <algorithm>

namespace banks
{

Patch finish(Patch patch)
{
    for (Src& s : patch.src)
    {
        if (s.wave <= kLastCycleWave)
        {
            const bool held = s.sustain >= kSustainedLevel || s.delay > 0;
            const int shortest = held ? kSustainedAttack : kStrikeAttack;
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
