#include "Voicing.h"

#include <algorithm>

namespace banks
{

namespace
{

constexpr int kSine = 1;

int clampPercent(int v)
{
    return std::clamp(v, 0, 100);
}

bool sounds(const Patch& patch, size_t i)
{
    return (i < 2 || patch.four) && !patch.mute[i];
}

// Every cycle's top zone is made for key 108 at the most: a cycle pitched above the key folds
// back at the top keys. A sine has no harmonics to fold.
bool foldsAtTheTop(const Src& s)
{
    return s.wave != kSine && s.wave <= kLastCycleWave && !s.fixed && s.semis > 0;
}

// The patch keeps its key scaling for its own purposes (a split, a spread) when it sets any.
bool usesKeyScaling(const Patch& patch)
{
    if (patch.ksCurve != 0)
        return true;
    for (size_t i = 0; i < 4; ++i)
        if (sounds(patch, i) &&
            (patch.src[i].ksLevel != 0 || patch.src[i].ksTime != 0 || patch.src[i].ksFreq != 0))
            return true;
    return false;
}

// Sources pitched above the key fade out between notes 84 and 96 and keep their level at note
// 60; in a two-source patch, S3/S4 become sines at the pitch of the folding S1/S2 that come in
// as they go (about 30 dB under them in the middle of the keyboard), in a four-source patch the
// sources at the key carry the top. Ring-modulated patches hand over as pairs (`ringHandOver`).
Patch handOverAtTheTop(Patch patch)
{
    if (patch.am12 != 0 || patch.am34 != 0 || usesKeyScaling(patch))
        return patch;
    bool folds = false, stays = false;
    for (size_t i = 0; i < 4; ++i)
        if (sounds(patch, i))
        {
            folds = folds || foldsAtTheTop(patch.src[i]);
            stays = stays || (patch.src[i].wave <= kLastCycleWave && !foldsAtTheTop(patch.src[i]));
        }
    const bool spare = !patch.four;
    // Without a spare pair, a cycle that does not fold must carry the top keys: a texture would
    // otherwise lose its tone there and keep only its noise or sample.
    if (!folds || (!spare && !stays))
        return patch;
    patch.ksCurve = 1;
    if (spare)
    {
        patch.four = true;
        for (size_t i : {2u, 3u})
        {
            patch.src[i] = patch.src[i - 2];
            patch.mute[i] = patch.mute[i - 2] || !foldsAtTheTop(patch.src[i - 2]);
            patch.src[i].wave = kSine;
            patch.src[i].ksLevel = kTopHandOver;
        }
    }
    for (size_t i = 0; i < (spare ? 2u : 4u); ++i)
        if (foldsAtTheTop(patch.src[i]))
        {
            patch.src[i].ksLevel = -kTopHandOver;
            patch.src[i].level = clampPercent(patch.src[i].level + kTopHandOverMiddle);
        }
    return patch;
}

} // namespace

Patch ringHandOver(Patch patch)
{
    patch.four = true;
    patch.am34 = patch.am12;
    patch.ksCurve = 1;
    for (size_t i : {2u, 3u})
    {
        patch.src[i] = patch.src[i - 2];
        patch.mute[i] = patch.mute[i - 2];
        patch.src[i].wave = kSine;
        patch.src[i].ksLevel = kTopHandOver;
        patch.src[i - 2].ksLevel = -kTopHandOver;
    }
    return patch;
}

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
    return handOverAtTheTop(patch);
}

} // namespace banks
