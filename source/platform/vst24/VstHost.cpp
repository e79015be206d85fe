/*
 * Hosts a VST 2.4 plug-in. PluginModule finds the entry point, HostedPlugin creates one instance
 * and drives it, and HostEventBlock lays MIDI out in the interface's event records. Every callback
 * enters through hostCallback, which finds the instance through the record's user field or, during
 * creation, through t_creating. answer then passes the request to a delegate, or records it and
 * replies as an offline host. Requests it does not list get answerCommonHostRequest's shared
 * replies.
 */
#include "platform/vst24/VstHost.h"

#include "platform/vst24/AudioEffect.h"

#include <algorithm>
#include <cstring>

namespace vst24
{
namespace
{
// The instance whose entry call is in progress: callbacks made from inside the plug-in's
// constructor arrive before the host could tag the effect record.
thread_local HostedPlugin* t_creating = nullptr;

// readText's fill byte: any other value past the limit shows the plug-in wrote there.
constexpr unsigned char kSentinel = 0xA5;
// Far longer than the longest limit (64), so writes past a limit land in the buffer and can be
// counted.
constexpr size_t kTextBufferSize = 256;

// 64 is the default, and vendor and product strings take it too.
size_t textLimit(PluginRequest request)
{
    switch (request)
    {
    case PluginRequest::GetProgramName:
    case PluginRequest::GetProgramNameIndexed:
        return kMaxProgramNameLength;
    case PluginRequest::GetParamLabel:
    case PluginRequest::GetParamDisplay:
    case PluginRequest::GetParamName:
        return kMaxParameterTextLength;
    case PluginRequest::GetEffectName:
        return kMaxEffectNameLength;
    default:
        return kMaxVendorStringLength;
    }
}
} // namespace

// Each record vector is reserved to the event count, so push_back never reallocates and the
// pointers in the slots stay valid for the block's lifetime.
HostEventBlock::HostEventBlock(const std::vector<HostMidiEvent>& events)
{
    m_midi.reserve(events.size());
    m_sysex.reserve(events.size());
    m_dumps.reserve(events.size());
    // Sized for numEvents pointers in whole pointer-sized words. On x86-64, 3 events need 16 + 3 ×
    // 8 = 40 bytes, which is 5 words, and 0 events still get room for two.
    const size_t words = (vstEventsSize(events.size()) + sizeof(intptr_t) - 1) / sizeof(intptr_t);
    m_header.assign(words, 0);
    VstEvents* block = this->events();
    block->numEvents = static_cast<int32_t>(events.size());
    VstEvent** slots = block->events;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const HostMidiEvent& event = events[i];
        // An empty sysex vector means a short MIDI message; any bytes make it a sysex event.
        if (event.sysex.empty())
        {
            VstMidiEvent midi{};
            midi.type = static_cast<int32_t>(EventType::Midi);
            midi.byteSize = sizeof(VstMidiEvent);
            midi.deltaFrames = event.deltaFrames;
            midi.flags = kMidiEventIsRealtime;
            midi.midiData[0] = static_cast<char>(event.status);
            midi.midiData[1] = static_cast<char>(event.data1);
            midi.midiData[2] = static_cast<char>(event.data2);
            m_midi.push_back(midi);
            slots[i] = reinterpret_cast<VstEvent*>(&m_midi.back());
        }
        else
        {
            // The dump is copied into the block, and sysexDump points at that copy.
            m_dumps.push_back(event.sysex);
            VstMidiSysexEvent sysex{};
            sysex.type = static_cast<int32_t>(EventType::Sysex);
            sysex.byteSize = sizeof(VstMidiSysexEvent);
            sysex.deltaFrames = event.deltaFrames;
            sysex.dumpBytes = static_cast<int32_t>(event.sysex.size());
            sysex.sysexDump = reinterpret_cast<char*>(m_dumps.back().data());
            m_sysex.push_back(sysex);
            slots[i] = reinterpret_cast<VstEvent*>(&m_sysex.back());
        }
    }
}

PluginModule::PluginModule(std::unique_ptr<SharedLibrary> library, VstEntryProc entryProc, std::string path)
    : m_library(std::move(library)), m_entry(entryProc), m_path(std::move(path))
{
}

PluginModule::~PluginModule() = default;

std::unique_ptr<PluginModule> PluginModule::open(const std::string& path, std::string& error)
{
    std::unique_ptr<SharedLibrary> library = SharedLibrary::open(path, error);
    if (!library)
    {
        error = "cannot load the module " + path + ": " + error;
        return nullptr;
    }
    // VSTPluginMain is tried first, then main.
    void* symbol = library->symbol("VSTPluginMain");
    if (!symbol)
        symbol = library->symbol("main");
    if (!symbol)
    {
        error = "the module " + path + " has no VST 2.4 entry point (VSTPluginMain or main)";
        return nullptr;
    }
    VstEntryProc entryProc = reinterpret_cast<VstEntryProc>(symbol);
    return std::unique_ptr<PluginModule>(new PluginModule(std::move(library), entryProc, path));
}

std::unique_ptr<HostedPlugin> HostedPlugin::create(const PluginModule& module, std::string& error,
                                                   IHostDelegate* delegate)
{
    std::unique_ptr<HostedPlugin> plugin(new HostedPlugin());
    // Set before the entry call, so requests made from the plug-in's constructor already reach the
    // delegate.
    plugin->m_delegate = delegate;
    // The entry call can call back before user is set. Clearing t_creating right afterwards keeps
    // later untagged callbacks away from this instance.
    t_creating = plugin.get();
    AEffect* effect = module.entry()(&HostedPlugin::hostCallback);
    t_creating = nullptr;
    if (!effect)
    {
        error = "the plug-in in " + module.path() + " refused to start";
        // m_effect is still null on these failures, so destroying the instance sends no Close.
        return nullptr;
    }
    if (effect->magic != kEffectMagic || !effect->dispatcher)
    {
        error = "the module " + module.path() + " did not return a VST effect";
        return nullptr;
    }
    // From here hostCallback finds this instance through user; Open follows only once the record
    // has passed the checks.
    effect->user = plugin.get();
    plugin->m_effect = effect;
    plugin->dispatch(PluginRequest::Open);
    return plugin;
}

HostedPlugin::~HostedPlugin()
{
    if (m_effect)
        m_effect->dispatcher(m_effect, static_cast<int32_t>(PluginRequest::Close), 0, 0, nullptr, 0);
}

intptr_t HostedPlugin::dispatch(PluginRequest request, int32_t index, intptr_t value, void* ptr, float opt)
{
    return m_effect->dispatcher(m_effect, static_cast<int32_t>(request), index, value, ptr, opt);
}

void HostedPlugin::start(float sampleRate, int32_t blockSize)
{
    // Stored before the requests, so a callback asking for rate or block size during them gets the
    // new values.
    m_sampleRate = sampleRate;
    m_blockSize = blockSize;
    // The rate travels in opt and the block size in value; MainsChanged with 1 switches the
    // plug-in on before StartProcess.
    dispatch(PluginRequest::SetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(PluginRequest::SetBlockSize, 0, blockSize);
    dispatch(PluginRequest::MainsChanged, 0, 1);
    dispatch(PluginRequest::StartProcess);
}

void HostedPlugin::suspend()
{
    // The reverse of start: processing stops before the plug-in is switched off.
    dispatch(PluginRequest::StopProcess);
    dispatch(PluginRequest::MainsChanged, 0, 0);
}

void HostedPlugin::sendEvents(const std::vector<HostMidiEvent>& events)
{
    // The block and its records are destroyed when sendEvents returns.
    HostEventBlock block(events);
    dispatch(PluginRequest::ProcessEvents, 0, 0, block.events());
}

void HostedPlugin::process(float** outputs, int32_t frames)
{
    // Instruments have no inputs, but some read the pointer array anyway: hand them silence.
    std::vector<float> silence(static_cast<size_t>(std::max(frames, 0)), 0.0f);
    // Every input pointer shares one silent buffer; negative frames give an empty buffer, and no
    // inputs give a null array.
    std::vector<float*> inputs(static_cast<size_t>(std::max(m_effect->numInputs, 0)), silence.data());
    m_effect->processReplacing(m_effect, inputs.empty() ? nullptr : inputs.data(), outputs, frames);
}

void HostedPlugin::setParameter(int32_t index, float value)
{
    m_effect->setParameter(m_effect, index, value);
}

float HostedPlugin::getParameter(int32_t index)
{
    return m_effect->getParameter(m_effect, index);
}

std::string HostedPlugin::readText(PluginRequest request, int32_t index, intptr_t value, intptr_t* result)
{
    unsigned char buffer[kTextBufferSize];
    std::memset(buffer, kSentinel, sizeof buffer);
    // Only byte 0 is zeroed, so a plug-in that writes nothing yields an empty string.
    buffer[0] = 0;
    const intptr_t answer = dispatch(request, index, value, buffer);
    if (result)
        *result = answer;
    const size_t limit = textLimit(request);
    const unsigned char* end = static_cast<const unsigned char*>(std::memchr(buffer, 0, sizeof buffer));
    // If no terminator is found, all 256 bytes count as text.
    const size_t length = end ? static_cast<size_t>(end - buffer) : sizeof buffer;
    // Anything written past the interface's limit would have overrun a host's buffer.
    bool overrun = length > limit;
    // For an effect name (limit 32), the zero may sit at 32, but every byte from 33 on must still
    // be the fill byte. Writing 40 characters, or scribbling past a short name, adds one to
    // textOverruns.
    for (size_t i = limit + 1; i < sizeof buffer && !overrun; ++i)
        overrun = buffer[i] != kSentinel;
    if (overrun)
        ++m_record.textOverruns;
    // The text is returned uncut; an overrun is only counted.
    return std::string(reinterpret_cast<const char*>(buffer), std::min(length, sizeof buffer));
}

std::string HostedPlugin::effectName()
{
    return readText(PluginRequest::GetEffectName, 0);
}
std::string HostedPlugin::vendorString()
{
    return readText(PluginRequest::GetVendorString, 0);
}
std::string HostedPlugin::productString()
{
    return readText(PluginRequest::GetProductString, 0);
}
std::string HostedPlugin::programName()
{
    return readText(PluginRequest::GetProgramName, 0);
}
std::string HostedPlugin::programNameIndexed(int32_t index, bool* found)
{
    intptr_t result = 0;
    std::string text = readText(PluginRequest::GetProgramNameIndexed, index, 0, &result);
    // The answer tells a refusal from an empty name.
    if (found)
        *found = result != 0;
    return text;
}
std::string HostedPlugin::parameterName(int32_t index)
{
    return readText(PluginRequest::GetParamName, index);
}
std::string HostedPlugin::parameterLabel(int32_t index)
{
    return readText(PluginRequest::GetParamLabel, index);
}
std::string HostedPlugin::parameterDisplay(int32_t index)
{
    return readText(PluginRequest::GetParamDisplay, index);
}

bool HostedPlugin::parameterProperties(int32_t index, ParameterProperties& out)
{
    // Fields the plug-in does not write keep the fill byte instead of reading as zero.
    std::memset(&out, 0x7F, sizeof out);
    return dispatch(PluginRequest::GetParameterProperties, index, 0, &out) != 0;
}

bool HostedPlugin::openEditor(void* window)
{
    if (!(m_effect->flags & EffectFlags::HasEditor))
        return false;
    return dispatch(PluginRequest::EditOpen, 0, 0, window) != 0;
}

void HostedPlugin::closeEditor()
{
    dispatch(PluginRequest::EditClose);
}

void HostedPlugin::idleEditor()
{
    dispatch(PluginRequest::EditIdle);
}

bool HostedPlugin::editorSize(int32_t& width, int32_t& height)
{
    ERect* rect = nullptr;
    // The plug-in stores a pointer to its own rectangle in rect; a zero answer or a null pointer
    // means no size.
    if (!(m_effect->flags & EffectFlags::HasEditor) ||
        dispatch(PluginRequest::EditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return false;
    // left 0, right 640, top 0 and bottom 480 give 640 × 480; an empty or inverted rectangle
    // returns false.
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return width > 0 && height > 0;
}

std::vector<uint8_t> HostedPlugin::getChunk(bool program)
{
    void* data = nullptr;
    // index 1 asks for the program and 0 for the bank; the answer is the byte count.
    const intptr_t size = dispatch(PluginRequest::GetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || !data)
        return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

bool HostedPlugin::setChunk(const std::vector<uint8_t>& data, bool program)
{
    std::vector<uint8_t> copy = data; // the plug-in receives writable memory, as from a host
    return dispatch(PluginRequest::SetChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()),
                    copy.empty() ? nullptr : copy.data()) != 0;
}

intptr_t HostedPlugin::hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt)
{
    // A null record, or one without user, falls back to the instance being created on this thread;
    // with neither, only Version is answered.
    HostedPlugin* self = effect && effect->user ? static_cast<HostedPlugin*>(effect->user) : t_creating;
    if (!self)
        return opcode == static_cast<int32_t>(HostRequest::Version) ? kVstVersion : 0;
    return self->answer(opcode, index, value, ptr, opt);
}

intptr_t HostedPlugin::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // With a delegate nothing is recorded, and it answers even the requests
    // answerCommonHostRequest would handle.
    if (m_delegate)
        return m_delegate->answerPlugin(opcode, index, value, ptr, opt);
    m_record.requests.push_back(opcode);
    switch (static_cast<HostRequest>(opcode))
    {
    case HostRequest::Automate:
        // The parameter index and value arrive in index and opt.
        m_record.automations.push_back({index, opt});
        return 1;
    case HostRequest::WantMidi:
        ++m_record.wantMidiCount;
        return 1;
    case HostRequest::ProcessEvents:
    {
        const VstEvents* events = static_cast<const VstEvents*>(ptr);
        if (!events)
            return 0;
        // Null slots are skipped; events of other types are kept with no bytes.
        VstEvent* const* slots = events->events;
        for (int32_t i = 0; i < events->numEvents; ++i)
        {
            const VstEvent* event = slots[i];
            if (!event)
                continue;
            ReceivedEvent copy;
            copy.type = event->type;
            copy.byteSize = event->byteSize;
            copy.deltaFrames = event->deltaFrames;
            if (event->type == static_cast<int32_t>(EventType::Midi))
            {
                const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
                copy.bytes.assign(midi->midiData, midi->midiData + 3);
            }
            else if (event->type == static_cast<int32_t>(EventType::Sysex))
            {
                const VstMidiSysexEvent* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
                if (sysex->sysexDump && sysex->dumpBytes > 0)
                    copy.bytes.assign(sysex->sysexDump, sysex->sysexDump + sysex->dumpBytes);
            }
            m_record.midiOut.push_back(std::move(copy));
        }
        return 1;
    }
    case HostRequest::GetSampleRate:
        // Truncated: 44100.5 answers 44100.
        return static_cast<intptr_t>(m_sampleRate);
    case HostRequest::GetBlockSize:
        return m_blockSize;
    case HostRequest::GetCurrentProcessLevel:
        return 4; // offline processing
    case HostRequest::GetProductString:
        copyText(static_cast<char*>(ptr), "orvo-render", kMaxProductStringLength);
        return 1;
    case HostRequest::UpdateDisplay:
        ++m_record.updateDisplayCount;
        return 1;
    default:
        return answerCommonHostRequest(opcode, ptr);
    }
}

// Replies shared by every host; any opcode not listed, unknown ones included, gets 0.
intptr_t answerCommonHostRequest(int32_t opcode, void* ptr)
{
    switch (static_cast<HostRequest>(opcode))
    {
    case HostRequest::Version:
        return kVstVersion;
    case HostRequest::GetVendorString:
        copyText(static_cast<char*>(ptr), "Orvo", kMaxVendorStringLength);
        return 1;
    case HostRequest::GetVendorVersion:
        return 108;
    case HostRequest::CanDo:
    {
        const char* text = static_cast<const char*>(ptr);
        if (!text)
            return 0;
        // Only exact, case-sensitive matches of these four names answer 1.
        for (const char* known :
             {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent"})
            if (std::strcmp(text, known) == 0)
                return 1;
        return 0;
    }
    case HostRequest::GetLanguage:
        return 1; // English
    case HostRequest::BeginEdit:
    case HostRequest::EndEdit:
        return 1;
    default:
        return 0;
    }
}

} // namespace vst24
