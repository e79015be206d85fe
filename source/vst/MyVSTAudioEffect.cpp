/*
 * Adapts the engine core, m_core, to the VST 2.4 host interface. Host requests for parameters,
 * programs, names and chunk state are forwarded to the core. MIDI and sysex events are queued into
 * the core before each block. processReplacing then renders the block and hands the host any sysex
 * that the core queued through sendSysex while rendering. The core reports changes through the
 * listener methods. Display updates raised during processReplacing, whose thread is marked in
 * m_renderingThread, wait for the next dispatcher call made outside it. Editor geometry travels in
 * the bank chunk as a 20-byte additional-state record.
 */
#include "vst/MyVSTAudioEffect.h"

#if ORVO_WITH_EDITOR
#include "vst/zuui.h"
#endif

#include "base/LittleEndian.h"
#include "base/log.h"
#include "zulib/engine/Engine.h"
#include "zulib/patch/ParameterLabels.h"
#include "zulib/patch/Parameters.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

namespace
{
constexpr const char* kEffectName = "Vesk' Orvo";
constexpr const char* kVendorName = "Vesk Quendrel";
// Identifies the plugin to the host; the constructor passes it to setUniqueID.
constexpr int32_t kUniqueId = vst24::fourCharacters('v', 'O', 'r', 'v');

// The editor geometry record in the bank chunk: version 1 and four int32, little-endian.
constexpr size_t kGeometryRecordSize = 20;
// setAdditionalState ignores any record whose first int32 differs from this value.
constexpr int32_t kGeometryRecordVersion = 1;

// canDo answers 1 for these strings, compared without regard to case; every other query is logged
// and answered 0.
const char* const kCanDoYes[] = {
    "receiveVstMidiEvent",
    "receiveVstMidiEvents",
    "receiveVstEvents",
    "receiveVstTimeInfo",
    "2in2out",
    "0in2out",
    "sendVstMidiEvent",
    "sendVstMidiEvents",
    "sendVstEvents",
};

// Host indices are signed, so every parameter callback rejects negative values here before casting
// to uint32_t.
bool isParameter(int32_t index)
{
    return index >= 0 && index < MyVSTAudioEffect::kParameterCount;
}

// Truncates toward zero; values beyond int32 saturate instead of being undefined.
int32_t truncateToInt32(double value)
{
    // NaN has no integer value, so it becomes 0; in-range values truncate, for example -2.7 gives
    // -2, and 3e9 saturates to 2147483647.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

using base::appendInt32;
using base::readInt32;
} // namespace

// Declares a synth with no inputs and two outputs whose programs are saved as opaque chunks
// through getChunk and setChunk.
MyVSTAudioEffect::MyVSTAudioEffect(VstHostCallback host)
    : AudioEffectX(host, kProgramCount, kParameterCount), m_core(*this)
{
    LOG_LINE("Initializing plugin");
    isSynth();
    programsAreChunks();
    setNumInputs(0);
    setNumOutputs(2);
    setUniqueID(kUniqueId);
#if ORVO_WITH_EDITOR
    m_gui = new zuui(this, &m_core); // registers itself: the has-editor flag
#endif
    // The core starts with whatever rate the base reports; later changes arrive through
    // setSampleRate.
    m_core.setSampleRate(getSampleRate());
    LOG_LINE("Initialization completed");
}

MyVSTAudioEffect::~MyVSTAudioEffect()
{
    // The glue (and an open editor) goes before the core, and the base must find no editor to
    // delete: no notification reaches a destroyed editor.
#if ORVO_WITH_EDITOR
    setEditor(nullptr);
    delete m_gui;
    m_gui = nullptr;
#endif
}

intptr_t MyVSTAudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Closing deletes this object.
    if (opcode == static_cast<int32_t>(vst24::PluginRequest::Close))
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    // Every request except Close may be followed by member access below, which the deleted object
    // could not survive.
    const intptr_t result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    // Changes made while rendering (a program change in the MIDI stream) reach the host's
    // display with its next request outside the audio callbacks: the editor's idle, or any
    // other. Events arrive on the audio thread, right before the block.
    if (opcode != static_cast<int32_t>(vst24::PluginRequest::ProcessEvents) && !onAudioThread())
        sendWaitingDisplayUpdate();
    return result;
}

void MyVSTAudioEffect::processReplacing(float**, float** outputs, int32_t frames)
{
    // Marks this thread as rendering for the length of the block, so listener callbacks made
    // inside m_core.process defer their display updates.
    m_renderingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // What the last block sent has been read by now.
    m_outgoing.count = 0;
    // The core renders only when both outputs exist and the frame count is positive; otherwise
    // nothing is rendered and no sysex is queued.
    if (outputs && outputs[0] && outputs[1] && frames > 0)
        m_core.process(outputs, frames);
    if (m_outgoing.count > 0)
    {
        // The VstEvents header is laid out in m_outgoing.block, and its events array is filled
        // with pointers to the records that sendSysex filled.
        auto* block = reinterpret_cast<VstEvents*>(m_outgoing.block.data());
        block->numEvents = static_cast<int32_t>(m_outgoing.count);
        block->reserved = 0;
        for (size_t i = 0; i < m_outgoing.count; ++i)
            block->events[i] = reinterpret_cast<VstEvent*>(&m_outgoing.events[i]);
        // The records and their bytes are left in place after this call; the count is reset only
        // when the next block starts.
        sendVstEventsToHost(block);
    }
    m_renderingThread.store(std::thread::id(), std::memory_order_relaxed);
}

bool MyVSTAudioEffect::onAudioThread() const
{
    // Outside a block the stored id is the default-constructed one, which matches no running
    // thread.
    return m_renderingThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void MyVSTAudioEffect::requestDisplayUpdate()
{
    // The flag is set before the check, so an update requested on the audio thread stays pending
    // until a later call from another thread sends it.
    m_displayUpdateWaiting.store(true, std::memory_order_relaxed);
    if (!onAudioThread())
        sendWaitingDisplayUpdate();
}

void MyVSTAudioEffect::sendWaitingDisplayUpdate()
{
    // The plain load skips the read-modify-write when nothing waits; the exchange lets only one of
    // two racing threads send a given update.
    if (m_displayUpdateWaiting.load(std::memory_order_relaxed) &&
        m_displayUpdateWaiting.exchange(false, std::memory_order_relaxed))
        updateDisplay();
}

int32_t MyVSTAudioEffect::processEvents(VstEvents* events)
{
    // A null list is accepted and answered 1, like a handled one.
    if (!events)
        return 1;
    // Hosts deliver events on the audio thread right before the block: log lines wait for
    // another thread.
    base::RenderingScope rendering;
    VstEvent* const* list = events->events;
    for (int32_t i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = list[i];
        if (!event)
            continue;
        if (event->type == static_cast<int32_t>(vst24::EventType::Midi))
        {
            const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
            zulib::MidiEvent queued;
            // Only the three bytes of a short MIDI message are copied; deltaFrames becomes the
            // event's offset inside the coming block.
            queued.status = static_cast<uint8_t>(midi->midiData[0]);
            queued.data1 = static_cast<uint8_t>(midi->midiData[1]);
            queued.data2 = static_cast<uint8_t>(midi->midiData[2]);
            queued.sampleOffset = midi->deltaFrames;
            m_core.addMidiEvent(queued);
        }
        else if (event->type == static_cast<int32_t>(vst24::EventType::Sysex))
        {
            const VstMidiSysexEvent* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            LOG_LINE("Got Sysex! Length " << sysex->dumpBytes);
            if (sysex->dumpBytes <= 0 || !sysex->sysexDump)
                continue; // nothing to read: an empty message would be taken for a short one
            m_core.addSysex(reinterpret_cast<const uint8_t*>(sysex->sysexDump),
                            static_cast<size_t>(sysex->dumpBytes), sysex->deltaFrames);
        }
        else
        {
            LOG_LINE("Unknown event type " << event->type);
        }
    }
    return 1;
}

void MyVSTAudioEffect::resume()
{
    // The core resumes before the base class does.
    m_core.resume();
    AudioEffectX::resume();
}

void MyVSTAudioEffect::setSampleRate(float rate)
{
    AudioEffectX::setSampleRate(rate);
    // The core receives the same rate that the base now stores.
    m_core.setSampleRate(rate);
}

void MyVSTAudioEffect::setParameter(int32_t index, float value)
{
    if (isParameter(index))
        m_core.setParameter(static_cast<uint32_t>(index), value);
}

float MyVSTAudioEffect::getParameter(int32_t index)
{
    return isParameter(index) ? m_core.getParameter(static_cast<uint32_t>(index)) : 0.0f;
}

void MyVSTAudioEffect::setProgram(int32_t index)
{
    // onProgramChanged also writes m_program, so a change started from either side leaves the same
    // value.
    m_program.store(index, std::memory_order_relaxed);
    m_core.setSingle(static_cast<uint32_t>(index));
}

void MyVSTAudioEffect::programNameText(char* text, uint32_t index, const zulib::Single& single)
{
    char name[vst24::kMaxProgramNameLength + 1];
    // Joins the storage location name, a space and the single's name, then cuts the result to the
    // host's program-name limit; location L with name N gives "L N".
    std::snprintf(name, sizeof name, "%s %s", zulib::Engine::storageLocationName(index).c_str(), single.name);
    vst24::copyText(text, name, vst24::kMaxProgramNameLength);
}

void MyVSTAudioEffect::getProgramName(char* text)
{
    const uint32_t index = m_core.getCurrentSingleIndex();
    // An index past the single count leaves the host's buffer untouched.
    if (index >= m_core.getSingleCount())
        return;
    zulib::Single single;
    m_core.getCurrentSingle(single);
    programNameText(text, index, single);
}

bool MyVSTAudioEffect::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    zulib::Single single;
    if (index < 0 || !m_core.getSingle(single, static_cast<uint32_t>(index)))
    {
        *text = 0; // a host may show the buffer whatever the answer
        return false;
    }
    programNameText(text, static_cast<uint32_t>(index), single);
    return true;
}

void MyVSTAudioEffect::getParameterName(int32_t index, char* text)
{
    if (!isParameter(index))
    {
        *text = 0;
        return;
    }
    const zulib::ParameterDescription& entry = zulib::parameterDescriptions[static_cast<size_t>(index)];
    // The group text prefixes the name, and the two are cut together to the parameter text limit.
    vst24::copyText(text, (entry.group + entry.name).c_str(), vst24::kMaxParameterTextLength);
}

void MyVSTAudioEffect::getParameterLabel(int32_t index, char* label)
{
    *label = 0;
    if (!isParameter(index))
        return;
    // Units without a case here get an empty label.
    const char* text = "";
    switch (zulib::parameterDescriptions[static_cast<size_t>(index)].unit)
    {
    case 1:
        text = "dB";
        break;
    case 2:
        text = "Sec";
        break;
    case 3:
        text = "Hz";
        break;
    case 6:
        text = "%";
        break;
    default:
        break;
    }
    vst24::copyText(label, text, vst24::kMaxParameterTextLength);
}

void MyVSTAudioEffect::getParameterDisplay(int32_t index, char* text)
{
    if (!isParameter(index))
    {
        *text = 0;
        return;
    }
    const zulib::ParameterDescription& entry = zulib::parameterDescriptions[static_cast<size_t>(index)];
    // The core's 0..1 value is turned back into the parameter's own range before it is formatted.
    const std::string display = zulib::parameterValueText(
        entry, entry.denormalize(m_core.getParameter(static_cast<uint32_t>(index))), index);
    vst24::copyText(text, display.c_str(), vst24::kMaxParameterTextLength);
}

bool MyVSTAudioEffect::getParameterProperties(int32_t index, ParameterProperties* properties)
{
    if (!isParameter(index))
        return false;
    // Hosts cut the parameter name to eight characters; the labels are what they show instead.
    // The value stays 0..1 for the host, so no integer range is announced.
    const zulib::ParameterLabel& entry = zulib::parameterLabels[static_cast<size_t>(index)];
    // Zeroed first, so every field not written below reads as 0.
    std::memset(properties, 0, sizeof *properties);
    vst24::copyText(properties->label, entry.label.c_str(), vst24::kMaxLabelLength);
    vst24::copyText(properties->shortLabel, entry.shortLabel.c_str(), vst24::kMaxShortLabelLength);
    properties->flags = vst24::kParameterSupportsDisplayCategory;
    if (zulib::parameterDescriptions[static_cast<size_t>(index)].unit == zulib::Switch)
        properties->flags |= vst24::kParameterIsSwitch;
    // Categories are announced 1-based because 0 means no category, so label category 0 becomes 1.
    properties->category = static_cast<int16_t>(entry.category + 1);
    properties->numParametersInCategory = static_cast<int16_t>(zulib::parameterCategorySize(entry.category));
    vst24::copyText(properties->categoryLabel, zulib::parameterCategoryName(entry.category),
                    sizeof properties->categoryLabel - 1);
    return true;
}

int32_t MyVSTAudioEffect::getChunk(void** data, bool isPreset)
{
    // m_chunk owns the bytes handed to the host, so they stay valid until the next getChunk or
    // setChunk.
    m_chunk.clear();
    // A failed read, an empty state or one too large for the int32 size all report 0 and leave
    // *data unset.
    if (!m_core.getState(m_chunk, isPreset) || m_chunk.empty() ||
        m_chunk.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return 0;
    *data = m_chunk.data();
    return static_cast<int32_t>(m_chunk.size());
}

int32_t MyVSTAudioEffect::setChunk(void* data, int32_t size, bool isPreset)
{
    if (size <= 0 || !data)
        return 0;
    // Copied through a fresh buffer: a host may hand back the very buffer getChunk gave it.
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> received(bytes, bytes + size);
    // The received bytes replace m_chunk; the old buffer, which may be the host's source, is
    // released only after the copy has been taken.
    m_chunk.swap(received);
    // A rejected state returns 0 and leaves the editor's history as it was.
    if (!m_core.setState(m_chunk, isPreset))
        return 0;
#if ORVO_WITH_EDITOR
    // Steps recorded on the bank before are meaningless on the loaded one.
    if (m_gui != nullptr)
        m_gui->forgetHistory();
#endif
    return size;
}

int32_t MyVSTAudioEffect::getMidiProgramName(int32_t, MidiProgramName* record)
{
    const uint32_t count = m_core.getSingleCount();
    zulib::Single single;
    // A null record, an index outside the single count or an unreadable single leaves the record
    // untouched; the count is returned either way.
    if (record && record->thisProgramIndex >= 0 && static_cast<uint32_t>(record->thisProgramIndex) < count &&
        m_core.getSingle(single, static_cast<uint32_t>(record->thisProgramIndex)))
    {
        const uint32_t index = static_cast<uint32_t>(record->thisProgramIndex);
        // OR keeps whatever flags the host already set.
        record->flags |= vst24::kMidiProgramIsOmni;
        record->midiBankMsb = -1;
        // Programs are grouped 64 to a bank LSB, so index 130 gives LSB 2.
        record->midiBankLsb = static_cast<char>(index / 64);
        record->reserved = 0;
        record->parentCategoryIndex = -1;
        vst24::copyText(record->name, single.name, vst24::kMaxMidiNameLength);
    }
    return static_cast<int32_t>(count);
}

intptr_t MyVSTAudioEffect::canDo(char* text)
{
    for (const char* known : kCanDoYes)
        if (strcasecmp(text, known) == 0)
            return 1;
    LOG_LINE("canDo: " << text);
    return 0;
}

bool MyVSTAudioEffect::getEffectName(char* name)
{
    vst24::copyText(name, kEffectName, vst24::kMaxEffectNameLength);
    return true;
}

bool MyVSTAudioEffect::getProductString(char* text)
{
    vst24::copyText(text, kEffectName, vst24::kMaxProductStringLength);
    return true;
}

bool MyVSTAudioEffect::getVendorString(char* text)
{
    vst24::copyText(text, kVendorName, vst24::kMaxVendorStringLength);
    return true;
}

// --- zulib::IPluginListener ------------------------------------------------------------------

void MyVSTAudioEffect::onProgramChanged(uint32_t index)
{
    // The host's program follows the engine.
    m_program.store(static_cast<int32_t>(index), std::memory_order_relaxed);
    // When the engine reports this from inside the block, the update waits for the next dispatcher
    // call.
    requestDisplayUpdate();
}

void MyVSTAudioEffect::onSingleChanged(uint32_t)
{
    requestDisplayUpdate();
}

void MyVSTAudioEffect::onCurrentSingleParametersChanged(uint32_t)
{
    requestDisplayUpdate();
}

void MyVSTAudioEffect::onSinglesChanged(uint32_t, uint32_t)
{
    requestDisplayUpdate();
}

void MyVSTAudioEffect::onParameterChanged(uint32_t index, float value)
{
    // The core holds the value already; the host records it as automation.
    reportAutomation(static_cast<int32_t>(index), value);
}

void MyVSTAudioEffect::sendSysex(const zulib::MidiEvent& event)
{
    // Collected for the end of the block that hands them over (the core sends MIDI only from
    // there); a short message or one longer than the queue carries has no place here.
    if (event.sysex.empty() || event.sysex.size() > zulib::MidiOutQueue::kMessageBytes ||
        m_outgoing.count >= OutgoingMidi::kEvents)
        return;
    // Each message takes the next slot and copies its bytes into that slot's storage; with two
    // messages already queued, the next goes to slot 2 and the count becomes 3.
    const size_t slot = m_outgoing.count++;
    std::memcpy(m_outgoing.bytes[slot].data(), event.sysex.data(), event.sysex.size());
    VstMidiSysexEvent& sysex = m_outgoing.events[slot];
    sysex = VstMidiSysexEvent{};
    sysex.type = static_cast<int32_t>(vst24::EventType::Sysex);
    sysex.byteSize = sizeof(VstMidiSysexEvent);
    sysex.deltaFrames = event.sampleOffset;
    sysex.dumpBytes = static_cast<int32_t>(event.sysex.size());
    sysex.sysexDump = reinterpret_cast<char*>(m_outgoing.bytes[slot].data());
}

void MyVSTAudioEffect::getAdditionalState(std::vector<uint8_t>& out)
{
    out.clear();
    appendInt32(out, kGeometryRecordVersion);
#if ORVO_WITH_EDITOR
    const EditorRect rect = m_gui->getRememberedRect();
#else
    // Without the editor, the rectangle loaded by setAdditionalState is written back unchanged, so
    // the geometry survives a save and reload.
    const WindowRect rect = m_windowRect;
#endif
    // Each coordinate passes through truncateToInt32, so fractions are dropped and values outside
    // int32 saturate.
    appendInt32(out, truncateToInt32(rect.left));
    appendInt32(out, truncateToInt32(rect.top));
    appendInt32(out, truncateToInt32(rect.right));
    appendInt32(out, truncateToInt32(rect.bottom));
}

void MyVSTAudioEffect::setAdditionalState(const std::vector<uint8_t>& record)
{
    // A record of any other size or version is ignored, and the remembered geometry stays as it
    // was.
    if (record.size() != kGeometryRecordSize || readInt32(record.data()) != kGeometryRecordVersion)
        return;
#if ORVO_WITH_EDITOR
    EditorRect rect;
#else
    WindowRect& rect = m_windowRect;
#endif
    // The offsets follow the writer: version at 0, then left, top, right and bottom at 4, 8, 12
    // and 16.
    rect.left = readInt32(record.data() + 4);
    rect.top = readInt32(record.data() + 8);
    rect.right = readInt32(record.data() + 12);
    rect.bottom = readInt32(record.data() + 16);
#if ORVO_WITH_EDITOR
    m_gui->setRememberedRect(rect);
#endif
}
