#pragma once
// The plug-in side of the VST 2.4 interface, version 1 requests: owns the effect record a host
// sees, turns the host's calls into virtual operations with harmless defaults, and offers the
// host services an effect needs. Derived classes override what they support.

#include "platform/vst24/Vst24Types.h"

#include <cstddef>
#include <cstdint>

class AEffEditor;

namespace vst24
{
// Copies at most maxLength characters of text into destination and terminates it; destination
// must hold maxLength + 1 characters. A null text gives an empty one.
void copyText(char* destination, const char* text, size_t maxLength);
} // namespace vst24

class AudioEffect
{
public:
    AudioEffect(VstHostCallback host, int32_t programCount, int32_t parameterCount);
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &m_effect; }

    // Every host request arrives here; the default turns each into the operation below.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // --- Host requests --------------------------------------------------------------------
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { m_sampleRate = rate; }
    virtual void setBlockSize(int32_t frames) { m_blockSize = frames; }
    // Renders frames into outputs; the default writes silence.
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames);
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t frames);

    // Parameter requests: the dispatcher and the record's procedures pass only indices below
    // the parameter count.
    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0; }
    virtual void getParameterLabel(int32_t, char* label) { *label = 0; }
    virtual void getParameterDisplay(int32_t, char* text) { *text = 0; }
    virtual void getParameterName(int32_t, char* text) { *text = 0; }

    // Program requests: setProgram receives only indices below the program count.
    virtual int32_t getProgram() { return m_currentProgram; }
    virtual void setProgram(int32_t program) { m_currentProgram = program; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { *name = 0; }

    // Chunks: the size of the data the plug-in hands out (0 = none) / nonzero when accepted.
    virtual int32_t getChunk(void** data, bool isPreset);
    virtual int32_t setChunk(void* data, int32_t size, bool isPreset);

    // --- Set-up, called by the derived constructor ----------------------------------------
    void setUniqueID(int32_t id) { m_effect.uniqueID = id; }
    void setNumInputs(int32_t count) { m_effect.numInputs = count; }
    void setNumOutputs(int32_t count) { m_effect.numOutputs = count; }
    void setInitialDelay(int32_t frames) { m_effect.initialDelay = frames; }
    void canProcessReplacing(bool state = true) { setFlag(vst24::EffectFlags::CanReplacing, state); }
    void canDoubleReplacing(bool state = true);
    void programsAreChunks(bool state = true) { setFlag(vst24::EffectFlags::ProgramChunks, state); }
    // Registers the editor (null: none) and sets the has-editor flag accordingly. Not owned
    // until destruction: a registered editor is deleted with the effect.
    void setEditor(AEffEditor* editor);
    AEffEditor* getEditor() const { return m_editor; }

    float getSampleRate() const { return m_sampleRate; }
    int32_t getBlockSize() const { return m_blockSize; }
    int32_t getNumPrograms() const { return m_effect.numPrograms; }
    int32_t getNumParams() const { return m_effect.numParams; }

    // --- Host services --------------------------------------------------------------------
    // The host's VST version; 0 when there is no host or it is too old.
    int32_t getMasterVersion();
    // Sets the parameter and reports the change to the host as automation.
    virtual void setParameterAutomated(int32_t index, float value);
    // Reports a change the plug-in has already applied to the host as automation.
    void reportAutomation(int32_t index, float value);

protected:
    void setFlag(int32_t flag, bool state);
    intptr_t callHost(vst24::HostRequest request, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0);

    VstHostCallback m_host;
    AEffEditor* m_editor = nullptr;
    float m_sampleRate = 44100;
    int32_t m_blockSize = 1024;
    int32_t m_currentProgram = 0;
    AEffect m_effect{};

private:
    static intptr_t VST24_CALLBACK dispatchProc(AEffect* effect, int32_t opcode, int32_t index,
                                                intptr_t value, void* ptr, float opt);
    static void VST24_CALLBACK processProc(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void VST24_CALLBACK processReplacingProc(AEffect* effect, float** inputs, float** outputs,
                                                    int32_t frames);
    static void VST24_CALLBACK processDoubleReplacingProc(AEffect* effect, double** inputs, double** outputs,
                                                          int32_t frames);
    static void VST24_CALLBACK setParameterProc(AEffect* effect, int32_t index, float value);
    static float VST24_CALLBACK getParameterProc(AEffect* effect, int32_t index);
};
