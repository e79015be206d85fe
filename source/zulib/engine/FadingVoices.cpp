/*
 * Holds cut voices in a fixed array of slots. Each render adds them under a falling raised-cosine
 * envelope until the fade completes or the voice ends on its own. add fills the next free slot,
 * and render moves the survivors to the front so the first m_count slots stay in use and in cut
 * order.
 */
#include "zulib/engine/FadingVoices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zulib
{

FadingVoices::FadingVoices() : m_slots(kCapacity) {}

bool FadingVoices::add(VoicePtr& voice, const Single& single, const ControlValues& controls, float gainLeft,
                       float gainRight, float rate)
{
    // Checked before the move, so a refused voice is still owned by the caller.
    if (m_count == kCapacity)
        return false;
    Slot& slot = m_slots[static_cast<size_t>(m_count++)];
    slot.voice = std::move(voice);
    slot.single = single;
    slot.controls = controls;
    slot.gainLeft = gainLeft;
    slot.gainRight = gainRight;
    // At 48000 Hz this is lround(96.0) = 96 samples; the floor of 1 keeps the division in render
    // away from zero.
    slot.fadeLength = std::max(1, static_cast<int>(std::lround(kFadeSeconds * rate)));
    slot.faded = 0;
    return true;
}

void FadingVoices::render(const RunPitch& pitch, float* left, float* right, int count)
{
    int kept = 0;
    for (int i = 0; i < m_count; ++i)
    {
        Slot& slot = m_slots[static_cast<size_t>(i)];
        float dry[Voice::kMaxRun] = {};
        const bool ended = slot.voice->render(slot.single, slot.controls, pitch, dry, count);
        const int remaining = slot.fadeLength - slot.faded;
        const int rendered = std::min(count, remaining);
        for (int n = 0; n < rendered; ++n)
        {
            // A raised-cosine fade: no step in level and none in its slope at either end.
            const float t = static_cast<float>(slot.faded + n + 1) / static_cast<float>(slot.fadeLength);
            // t reaches exactly 1 on the fade's last sample, where the factor is 0; t = 0.5 gives
            // 0.5.
            const float fade = 0.5f + 0.5f * std::cos(std::numbers::pi_v<float> * t);
            left[n] += dry[n] * fade * slot.gainLeft;
            right[n] += dry[n] * fade * slot.gainRight;
        }
        slot.faded += rendered;
        if (ended || slot.faded >= slot.fadeLength)
        {
            slot.voice.reset();
            continue;
        }
        if (kept != i)
            std::swap(m_slots[static_cast<size_t>(kept)], slot);
        ++kept;
    }
    m_count = kept;
}

void FadingVoices::clear()
{
    for (int i = 0; i < m_count; ++i)
        m_slots[static_cast<size_t>(i)].voice.reset();
    m_count = 0;
}

} // namespace zulib
