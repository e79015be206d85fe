// MIDI event dispatch and the notes: poly modes, sustain pedal and Solo retrigger.

#include "zulib/engine/Engine.h"

#include <algorithm>

namespace zulib
{

namespace
{
constexpr float kInverse127 = 0.007874016f;
constexpr int kPoly1 = 0;
constexpr int kSolo = 2;

// Poly mode 0 "Poly 1", 1 "Poly 2", 2 "Solo"; a received single may carry 3, which plays Solo.
int polyModeOf(const Single& single)
{
    return std::clamp(single.polyMode, kPoly1, kSolo);
}
} // namespace

void Engine::handleEvent(const MidiEvent& event)
{
    if (!event.sysex.empty())
    {
        if (m_midiSettings.sysexEnabled)
            handleSysex(event.sysex);
        return;
    }
    if (!m_midiSettings.omni && (event.status & 0x0F) != m_midiSettings.midiChannel)
        return;

    switch (event.status & 0xF0)
    {
    case 0x80:
        noteOff(event.data1);
        break;
    case 0x90:
        if (event.data2 == 0)
            noteOff(event.data1);
        else
            noteOn(event.data1, event.data2);
        break;
    case 0xB0:
        handleControlChange(event.data1, event.data2);
        break;
    case 0xC0:
        handleProgramChange(event.data1);
        break;
    case 0xD0:
        if (m_midiSettings.channelPressureEnabled)
            m_controls.pressure = static_cast<float>(event.data1) * kInverse127;
        break;
    case 0xE0:
        m_controls.pitchBend = static_cast<float>(((event.data2 << 7) | event.data1) - 8192) * 0.00012207031f;
        break;
    default: // polyphonic key pressure and system messages
        break;
    }
}

void Engine::handleControlChange(uint8_t controller, uint8_t value)
{
    // A learned controller is never one the engine answers itself.
    if (handleLearnedController(controller, value))
        return;
    ControlValues& c = m_controls;
    switch (controller)
    {
    case 1:
        if (m_midiSettings.modWheelEnabled)
            c.modWheel = static_cast<float>(value) * kInverse127;
        break;
    case 6: // data entry of the selected registered parameter
        if (c.rpnMsb != 0)
            break;
        if (c.rpnLsb == 0)
            c.bendRange = value < 13 ? value : 0;
        else if (c.rpnLsb == 1)
            c.fineTune = static_cast<float>(std::clamp(value - 64, -50, 50)) * 0.02f;
        break;
    case 7:
        if (m_midiSettings.volumeEnabled)
            c.channelVolume = static_cast<float>(value) * kInverse127;
        break;
    case 10:
        if (m_midiSettings.panEnabled)
        {
            c.panRight = static_cast<float>(std::min<int>(value, 64)) * 0.015625f;
            c.panLeft = static_cast<float>(128 - std::max<int>(value, 64)) * 0.015625f;
        }
        break;
    case 32:
        c.bankSelect = value;
        break;
    case 64:
        if (!m_midiSettings.sustainEnabled)
            break;
        c.sustainPedal = value >= 64;
        if (!c.sustainPedal)
        {
            for (int note = 0; note < 128; ++note)
                if (m_sustainedNotes[note])
                    noteOff(static_cast<uint8_t>(note));
        }
        break;
    case 100:
        c.rpnLsb = value;
        break;
    case 101:
        c.rpnMsb = value;
        break;
    case 123: // all notes off: a normal release for every voice
        c.sustainPedal = false;
        if (const Single* single = currentSingleOrNull())
            for (auto& voice : m_voices)
                voice->release(*single);
        m_noteStack.clear();
        break;
    case 124:
        m_midiSettings.omni = 0;
        break;
    case 125:
        m_midiSettings.omni = 1;
        break;
    default:
        break;
    }
}

void Engine::handleProgramChange(uint8_t program)
{
    if (!m_midiSettings.programChangeEnabled || program >= 64)
        return;
    if (m_controls.bankSelect < m_singles.size() / 64)
    {
        setSingle(m_controls.bankSelect * 64u + program);
        m_controls.bankSelect = 255;
    }
    else
    {
        setSingle((m_currentSingle & ~63u) + program);
    }
}

void Engine::noteOn(uint8_t note, uint8_t velocity)
{
    const Single* single = currentSingleOrNull();
    const float rate = engineRate();
    if (single == nullptr || !(rate > 0))
        return; // nothing can sound before the engine has a rate and a single

    note &= 0x7F;
    if (!m_tuning.isMapped(note))
        return; // the tuning leaves this key silent
    std::erase(m_noteStack, note);
    m_noteStack.push_back(note);

    const int mode = polyModeOf(*single);
    if (mode == kPoly1)
    {
        // The earlier voice on this note is cut: it fades out and is no longer a voice.
        for (auto& voice : m_voices)
            if (voice->note() == note)
                fadeOut(voice);
        std::erase(m_voices, nullptr);
    }
    else if (mode == kSolo)
        for (auto& voice : m_voices)
            voice->fastRelease();

    startVoice(*single, note, velocity, rate);
}

void Engine::noteOff(uint8_t note)
{
    note &= 0x7F;
    if (m_controls.sustainPedal)
    {
        m_sustainedNotes[note] = true;
        return;
    }
    m_sustainedNotes[note] = false;
    std::erase(m_noteStack, note);

    const Single* single = currentSingleOrNull();
    if (single == nullptr)
        return;

    if (polyModeOf(*single) == kSolo && !m_noteStack.empty())
    {
        // The note still held before sounds again, with the velocity of the released one.
        const uint8_t previous = m_noteStack.back();
        const auto released = std::find_if(m_voices.begin(), m_voices.end(),
                                           [note](const VoicePtr& voice) { return voice->note() == note; });
        const float rate = engineRate();
        if (released != m_voices.end() && (*released)->velocity() != 0 && rate > 0)
        {
            const uint8_t velocity = (*released)->velocity();
            for (auto& voice : m_voices)
                voice->fastRelease();
            startVoice(*single, previous, velocity, rate);
            return;
        }
    }
    for (auto& voice : m_voices)
        if (voice->note() == note)
            voice->release(*single);
}

void Engine::stopAllVoices()
{
    for (auto& voice : m_voices)
        fadeOut(voice);
    m_voices.clear();
    m_noteStack.clear();
    // No voice hears the output gain now, so it may take the next single's value at once.
    m_gainJumps = true;
}

void Engine::startVoice(const Single& single, uint8_t note, uint8_t velocity, float rate)
{
    if (!m_tuning.isMapped(note))
        return; // a held key the tuning has unmapped since
    if (m_voices.size() >= static_cast<size_t>(kVoiceLimit))
    {
        // The oldest voice already on its way out goes first; with none, the oldest of all.
        auto stolen = std::find_if(m_voices.begin(), m_voices.end(),
                                   [](const VoicePtr& voice) { return voice->isReleased(); });
        if (stolen == m_voices.end())
            stolen = m_voices.begin();
        fadeOut(*stolen);
        m_voices.erase(stolen);
    }
    // The storage holds the voice limit and every fading slot, so a slot is always free here.
    VoicePtr voice = m_voicePool.acquire(single, m_waveforms, m_random, note, velocity, rate,
                                         m_tuning.pitches[note & 0x7F]);
    if (voice)
        m_voices.push_back(std::move(voice));
}

void Engine::setTuning(const Tuning& tuning, bool retuneSounding)
{
    m_tuning = tuning;
    if (!retuneSounding)
        return;
    // A key the new tuning leaves unmapped keeps sounding where it was until it is released.
    for (auto& voice : m_voices)
        if (m_tuning.isMapped(voice->note()))
            voice->retune(m_tuning.pitches[voice->note()]);
}

void Engine::fadeOut(VoicePtr& voice)
{
    // A voice can only fade with a single to play; without one (while a state loads) it stops,
    // as it also does when every fade slot is busy.
    const Single* single = currentSingleOrNull();
    const float rate = engineRate();
    if (single == nullptr || !(rate > 0) ||
        !m_fadingVoices.add(voice, *single, m_controls, m_gainLeft.value(), m_gainRight.value(), rate))
        voice.reset();
}

} // namespace zulib
