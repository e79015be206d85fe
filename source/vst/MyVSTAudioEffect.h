#pragma once
// The object a VST 2.4 host talks to. Thin by design: every host request is answered from a
// constant or forwarded to the plug-in core, and every core notification becomes a host
// callback. One instance per plug-in instance, created only through the module's entry point.
//
// Host callbacks never run under the core's engine lock (the core reports after releasing it).
// MIDI for the host leaves from processReplacing, as hosts expect; display updates are merged
// into one and sent outside the audio callbacks (on the thread that caused them, or with the
// host's next request, such as the editor's idle).

#include "platform/vst24/AudioEffectX.h"
#include "zulib/plugin/IPluginListener.h"
#include "zulib/plugin/MidiOutQueue.h"
#include "zulib/plugin/Plugin.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class zuui;

class MyVSTAudioEffect : public AudioEffectX, public zulib::IPluginListener
{
public:
    static constexpr int32_t kProgramCount = 768;
    static constexpr int32_t kParameterCount = 109;
    static constexpr int32_t kVendorVersion = 108;

    explicit MyVSTAudioEffect(VstHostCallback host);
    ~MyVSTAudioEffect() override;

    // --- Host requests ----------------------------------------------------------------------
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    int32_t processEvents(VstEvents* events) override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    int32_t getProgram() override { return m_program.load(std::memory_order_relaxed); }
    void setProgram(int32_t index) override;
    void getProgramName(char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    bool getParameterProperties(int32_t index, ParameterProperties* properties) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;
    int32_t getMidiProgramName(int32_t channel, MidiProgramName* record) override;
    intptr_t canDo(char* text) override;
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    int32_t getVendorVersion() override { return kVendorVersion; }
    vst24::PlugCategory getPlugCategory() override { return vst24::PlugCategory::Synth; }
    int32_t getNumMidiInputChannels() override { return 1; }
    int32_t getNumMidiOutputChannels() override { return 1; }
    bool beginSetProgram() override { return true; }
    bool endSetProgram() override { return true; }
    int32_t beginLoadBank(PatchChunkInfo*) override { return 1; }
    int32_t beginLoadProgram(PatchChunkInfo*) override { return 1; }

    // --- zulib::IPluginListener -------------------------------------------------------------
    void onProgramChanged(uint32_t index) override;
    void onSingleChanged(uint32_t index) override;
    void onCurrentSingleParametersChanged(uint32_t index) override;
    void sendSysex(const zulib::MidiEvent& event) override;
    void onSinglesChanged(uint32_t first, uint32_t count) override;
    void onParameterChanged(uint32_t index, float value) override;
    void getAdditionalState(std::vector<uint8_t>& out) override;
    void setAdditionalState(const std::vector<uint8_t>& record) override;

private:
    // "IA-1 Zu Grand": location, a space and the name, at most 24 characters.
    void programNameText(char* text, uint32_t index, const zulib::Single& single);
    // The calling thread is inside processReplacing.
    bool onAudioThread() const;
    // Asks the host to re-read names and values, merged with any request still waiting; sent at
    // once unless the calling thread renders.
    void requestDisplayUpdate();
    void sendWaitingDisplayUpdate();

    // The SysEx events of one block for the host's MIDI output, valid until the next block.
    struct OutgoingMidi
    {
        static constexpr size_t kEvents = zulib::MidiOutQueue::kMessages;
        std::array<VstMidiSysexEvent, kEvents> events{};
        std::array<std::array<uint8_t, zulib::MidiOutQueue::kMessageBytes>, kEvents> bytes{};
        alignas(VstEvents) std::array<unsigned char, vstEventsSize(kEvents)> block{};
        size_t count = 0;
    };

    std::vector<uint8_t> m_chunk; // the last chunk handed to or received from the host
    zulib::Plugin m_core;
    // The host's current program; read by the host on any thread while the audio thread may
    // switch it (a program change in the MIDI stream).
    std::atomic<int32_t> m_program{0};
    std::atomic<bool> m_displayUpdateWaiting{false};
    std::atomic<std::thread::id> m_renderingThread{}; // the thread inside processReplacing
    OutgoingMidi m_outgoing;                          // the audio thread's
    // The editor glue: registered as the effect's editor, destroyed before the core. It keeps the
    // editor window's size, saved in the bank chunk so a restored project opens at that size.
#if ORVO_WITH_EDITOR
    zuui* m_gui = nullptr;
#else
    // A module without an editor still carries the window's size through the bank chunk.
    struct WindowRect
    {
        double left = 0, top = 0, right = 1024, bottom = 576;
    };
    WindowRect m_windowRect;
#endif
};
