#pragma once
// One sounding note of the current single: up to four sources in slots, the amplitude-modulation
// pairs between them and the per-voice auto-bend. Built at note-on (which is where a voice
// allocates), rendered sample by sample in runs between events, released by note-off; the engine
// drops it once every source's envelope has ended.

#include "zulib/engine/ControlValues.h"
#include "zulib/engine/RandomSource.h"
#include "zulib/engine/Source.h"
#include "zulib/patch/Single.h"
#include "zulib/waves/Waveforms.h"

#include <array>
#include <cstdint>

namespace zulib
{

// The engine's pitch offsets for one run of samples, the same for every voice: the vibrato of
// each sample, the same plus 0 (what a voice whose auto-bend is over adds; it turns a -0 into +0),
// and whether every sample of the run has the value of the first (as floats compare).
struct RunPitch
{
    const float* vibrato = nullptr;
    const float* settled = nullptr;
    bool held = false;
};

class Voice
{
public:
    static constexpr int kMaxSources = 4;

    // keyPitch: the pitch the tuning gives the note (negative: the note number itself).
    Voice(const Single& single, const Waveforms& waveforms, RandomSource& random, uint8_t note,
          uint8_t velocity, float rate, double keyPitch = -1.0);

    // The longest run of samples rendered in one call.
    static constexpr int kMaxRun = 128;

    // Adds count samples (at most kMaxRun) of the voice to the accumulator array, with the
    // engine's vibrato of each sample (pitch); every other control is constant over the run. A voice adds
    // the same sample to the left and the right side, so one sum serves both until the engine
    // applies its output gains. Each sample is computed and summed exactly as a call per sample
    // would. Returns true when every source's envelope has ended; the voice then contributed up
    // to that sample only and is done.
    bool render(const Single& single, const ControlValues& controls, const RunPitch& pitch,
                float* __restrict sum, int count);
    // Normal release of every source, with each source's release time in the single now.
    void release(const Single& single);
    // Release of every source over 1/50 s.
    void fastRelease();
    // The tuning of the voice's key changed in real time: sources that follow the key move to it.
    void retune(double keyPitch);
    bool allSourcesEnded() const;
    // Whether a release (normal or fast) has begun: the voice is on its way out.
    bool isReleased() const { return m_released; }

    uint8_t note() const { return m_note; }
    uint8_t velocity() const { return m_velocity; }
    int sourceCount() const { return m_sourceCount; }
    const Source& source(int slot) const { return m_sources[slot]; }
    int slotSourceNumber(int slot) const { return m_slotSourceNumber[slot]; }
    float slotMuteGain(int slot) const { return m_slotMuteGain[slot]; }
    int amPairCount() const { return m_amPairCount; }
    float pitchOffset() const { return m_pitchOffset; }
    float autoBendSeconds() const { return m_autoBendSeconds; }
    float autoBendSemitones() const { return m_autoBendSemitones; }
    uint32_t sampleCounter() const { return m_sampleCounter; }

private:
    struct AmPair
    {
        int modulatedSlot = 0;
        int modulatingSlot = 0;
    };

    void setUpAutoBend(const Single& single);
    float computePitchOffset(const Single& single, float vibratoSemitones, uint32_t sampleCounter) const;
    // The pitch offsets of a run's samples: the engine's own arrays while no auto-bend moves,
    // else computed into room. Sets held when every offset equals the first.
    const float* pitchOffsets(const Single& single, const RunPitch& pitch, float* room, int count,
                              bool& held) const;

    uint8_t m_note = 0;
    uint8_t m_velocity = 0;
    float m_inverseRate = 0;
    std::array<Source, kMaxSources> m_sources{};
    int m_sourceCount = 0;
    std::array<AmPair, 2> m_amPairs{};
    int m_amPairCount = 0;
    std::array<float, kMaxSources> m_slotMuteGain{};
    std::array<int, kMaxSources> m_slotSourceNumber{};
    uint32_t m_sampleCounter = 0;
    float m_autoBendSeconds = 0;
    float m_inverseAutoBendSeconds = 0;
    float m_autoBendSemitones = 0;
    float m_pitchOffset = 0; // semitones: vibrato and auto-bend
    bool m_released = false;
};

} // namespace zulib
