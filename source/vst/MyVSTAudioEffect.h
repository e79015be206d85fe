#pragma once
// The object a VST 2.4 host talks to. Thin by design: every host request is answered from a
// constant or forwarded to the plug-in core, and every core notification becomes a host
// callback. One instance per plug-in instance, created only through the module's entry point.

#include "platform/vst24/AudioEffectX.h"
#include "zulib/plugin/IPluginListener.h"
#include "zulib/plugin/Plugin.h"

#include <cstdint>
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
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    int32_t processEvents(VstEvents* events) override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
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

    std::vector<uint8_t> m_chunk; // the last chunk handed to or received from the host
    zulib::Plugin m_core;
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
