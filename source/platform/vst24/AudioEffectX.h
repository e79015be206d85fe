#pragma once
// The VST 2.x requests on top of AudioEffect: events, names and categories, MIDI programs,
// capabilities and the host services of version 2 (MIDI in and out, display updates, window
// size, edit gestures).

#include "platform/vst24/AudioEffect.h"

// A key press the host forwards to the editor: the character, the host's virtual key code and
// its modifier bits.
struct VstKeyCode
{
    int32_t character = 0;
    uint8_t virt = 0;
    uint8_t modifier = 0;
};

class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(VstHostCallback host, int32_t programCount, int32_t parameterCount);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // A synth asks the host for MIDI when it is switched on.
    void resume() override;

    // --- Version 2 requests ----------------------------------------------------------------
    virtual int32_t processEvents(VstEvents*) { return 0; }
    virtual bool canParameterBeAutomated(int32_t) { return true; }
    virtual bool string2parameter(int32_t, char*) { return false; }
    virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
    virtual bool getInputProperties(int32_t, PinProperties*) { return false; }
    virtual bool getOutputProperties(int32_t, PinProperties*) { return false; }
    virtual bool getParameterProperties(int32_t, ParameterProperties*) { return false; }
    virtual vst24::PlugCategory getPlugCategory();
    virtual bool setBypass(bool) { return false; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t, intptr_t, void*, float) { return 0; }
    virtual intptr_t canDo(char*) { return vst24::kCanDoUnknown; }
    virtual int32_t getTailSize() { return 0; }
    virtual int32_t getVstVersion() { return vst24::kVstVersion; }
    virtual int32_t getMidiProgramName(int32_t, MidiProgramName*) { return 0; }
    virtual int32_t getCurrentMidiProgram(int32_t, MidiProgramName*) { return -1; }
    virtual bool hasMidiProgramsChanged(int32_t) { return false; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }
    virtual int32_t beginLoadBank(PatchChunkInfo*) { return 0; }
    virtual int32_t beginLoadProgram(PatchChunkInfo*) { return 0; }
    virtual bool setProcessPrecision(int32_t precision);
    virtual int32_t getNumMidiInputChannels() { return 0; }
    virtual int32_t getNumMidiOutputChannels() { return 0; }

    // --- Set-up --------------------------------------------------------------------------
    void isSynth(bool state = true) { setFlag(vst24::EffectFlags::IsSynth, state); }
    void noTail(bool state = true) { setFlag(vst24::EffectFlags::NoSoundInStop, state); }

    // --- Host services ---------------------------------------------------------------------
    // Asks the host to deliver MIDI events (the version 1 request a synth sends on resume).
    void wantEvents(int32_t filter = 1);
    // The events go to the host's MIDI output; true when the host took them.
    bool sendVstEventsToHost(VstEvents* events);
    // The host re-reads names and values.
    bool updateDisplay();
    // Asks the host to resize the editor window; true when it did.
    bool sizeWindow(int32_t width, int32_t height);
    // A control of the editor is being held (begin) or released (end).
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);
    // 1 when the host says it can do the named thing.
    int32_t canHostDo(const char* text);
};
