#pragma once
// Voices the engine has cut (a program change, a Poly 1 re-strike) finish here: each fades out
// over about 2 ms instead of stopping on one sample, which would click. A fading voice keeps a copy
// of the single and controls it was cut with and the output gains of that moment, so it sounds on
// as it did while the engine has moved on. It counts for nothing the engine decides: it only
// finishes its fade and leaves. The slots are allocated once; cutting and fading never allocate.

#include "zulib/engine/ControlValues.h"
#include "zulib/engine/Voice.h"
#include "zulib/engine/VoicePool.h"
#include "zulib/patch/Single.h"

#include <memory>
#include <vector>

namespace zulib
{

class FadingVoices
{
public:
    // More cut voices than this within one fade are stopped at once, as before.
    static constexpr int kCapacity = 128;
    static constexpr float kFadeSeconds = 0.002f;

    FadingVoices();

    // Takes over a cut voice; false (the voice left untouched) when every slot is busy.
    bool add(VoicePtr& voice, const Single& single, const ControlValues& controls, float gainLeft,
             float gainRight, float rate);
    // Adds count samples (at most Voice::kMaxRun) of every fading voice, faded and scaled by its
    // own output gains, to the two output arrays; voices whose fade is over are dropped.
    void render(const RunPitch& pitch, float* left, float* right, int count);
    // Drops every fading voice at once.
    void clear();
    int count() const { return m_count; }

private:
    struct Slot
    {
        VoicePtr voice;
        Single single;
        ControlValues controls;
        float gainLeft = 0;
        float gainRight = 0;
        int fadeLength = 1; // samples
        int faded = 0;      // samples of the fade rendered so far
    };

    std::vector<Slot> m_slots; // the first m_count are in use, in the order they were cut
    int m_count = 0;
};

} // namespace zulib
