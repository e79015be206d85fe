#pragma once
// The host side of the VST 2.4 interface: loads a module, creates instances through its entry
// point and drives them only through the effect record, as any host does. It answers the
// plug-in's callbacks like an offline host and records what the plug-in tells it (automation,
// display updates, MIDI output). Used by orvo-render and by the host-level tests.

#include "platform/vst24/SharedLibrary.h"
#include "platform/vst24/Vst24Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vst24
{

// One MIDI message at a frame of the next block: three bytes, or a whole SysEx message.
struct HostMidiEvent
{
    int32_t deltaFrames = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    std::vector<uint8_t> sysex; // non-empty: a SysEx event carrying these bytes
};

// An event the plug-in sent to the host's MIDI output, copied when it arrived.
struct ReceivedEvent
{
    int32_t type = 0;
    int32_t byteSize = 0;
    int32_t deltaFrames = 0;
    std::vector<uint8_t> bytes; // the three MIDI bytes, or the SysEx dump
};

struct AutomationRecord
{
    int32_t index = 0;
    float value = 0;
};

// What the plug-in asked of the host, in arrival order where order matters.
struct HostRecord
{
    std::vector<AutomationRecord> automations;
    std::vector<ReceivedEvent> midiOut;
    std::vector<int32_t> requests; // every host request number, in order
    int updateDisplayCount = 0;
    int wantMidiCount = 0;
    int textOverruns = 0; // texts longer than the interface allows, or bytes written past them
    void clear() { *this = HostRecord(); }
};

// Builds a VstEvents block for a list of events; the block stays valid while the list lives.
class HostEventBlock
{
public:
    explicit HostEventBlock(const std::vector<HostMidiEvent>& events);
    VstEvents* events() { return reinterpret_cast<VstEvents*>(m_header.data()); }

private:
    std::vector<VstMidiEvent> m_midi;
    std::vector<VstMidiSysexEvent> m_sysex;
    std::vector<std::vector<uint8_t>> m_dumps;
    std::vector<intptr_t> m_header; // the VstEvents record, pointer-aligned
};

// Answers the plug-in's requests in place of the recording offline host, for a live host that
// must neither allocate nor record (requests may arrive on the audio thread and on the UI
// thread at once). Called for every request, also those made from inside the entry call.
class IHostDelegate
{
public:
    virtual ~IHostDelegate() = default;
    virtual intptr_t answerPlugin(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) = 0;
};

// The answers every host of ours gives alike: the interface version, vendor and version, the
// language, the abilities to send and receive events, edit gestures; 0 for any other request.
intptr_t answerCommonHostRequest(int32_t opcode, void* ptr);

class PluginModule
{
public:
    // Loads the module and finds its entry point (VSTPluginMain, else main). Null and a
    // message in error when either fails.
    static std::unique_ptr<PluginModule> open(const std::string& path, std::string& error);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    VstEntryProc entry() const { return m_entry; }
    const std::string& path() const { return m_path; }

private:
    PluginModule(std::unique_ptr<SharedLibrary> library, VstEntryProc entryProc, std::string path);
    std::unique_ptr<SharedLibrary> m_library;
    VstEntryProc m_entry;
    std::string m_path;
};

class HostedPlugin
{
public:
    // Creates an instance through the module's entry point and opens it. Null and a message in
    // error when the entry refuses or returns something that is not an effect record.
    // With a delegate, every request of the plug-in goes to it and nothing is recorded.
    static std::unique_ptr<HostedPlugin> create(const PluginModule& module, std::string& error,
                                                IHostDelegate* delegate = nullptr);
    // Closes the instance (the plug-in deletes itself).
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    AEffect* effect() const { return m_effect; }
    intptr_t dispatch(PluginRequest request, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0);

    // The usual start sequence: sample rate, block size, then switched on.
    void start(float sampleRate, int32_t blockSize);
    void suspend();
    void sendEvents(const std::vector<HostMidiEvent>& events);
    void process(float** outputs, int32_t frames);
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);

    // Texts, read with buffers larger than the interface allows so overlong answers show.
    std::string effectName();
    std::string vendorString();
    std::string productString();
    std::string programName();
    std::string programNameIndexed(int32_t index, bool* found = nullptr);
    std::string parameterName(int32_t index);
    std::string parameterLabel(int32_t index);
    std::string parameterDisplay(int32_t index);
    // The record is filled with 0x7F first, so a text the plug-in leaves unterminated shows.
    bool parameterProperties(int32_t index, ParameterProperties& out);

    // Starts and stops the editor in a native window of the host's (an X11 window id on Linux).
    // The rectangle is the editor's size as it reports it; empty when it has no editor.
    bool openEditor(void* window);
    void closeEditor();
    void idleEditor();
    bool editorSize(int32_t& width, int32_t& height);

    std::vector<uint8_t> getChunk(bool program);
    bool setChunk(const std::vector<uint8_t>& data, bool program);

    HostRecord& record() { return m_record; }
    float sampleRate() const { return m_sampleRate; }
    int32_t blockSize() const { return m_blockSize; }

private:
    HostedPlugin() = default;
    static intptr_t VST24_CALLBACK hostCallback(AEffect* effect, int32_t opcode, int32_t index,
                                                intptr_t value, void* ptr, float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    std::string readText(PluginRequest request, int32_t index, intptr_t value = 0,
                         intptr_t* result = nullptr);

    AEffect* m_effect = nullptr;
    IHostDelegate* m_delegate = nullptr;
    HostRecord m_record;
    float m_sampleRate = 44100;
    int32_t m_blockSize = 512;
};

} // namespace vst24
