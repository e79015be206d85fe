#include "zulib/plugin/Plugin.h"

#include "base/log.h"
#include "zulib/patch/Sysex.h"
#include "zulib/plugin/BlockEvents.h"
#include "zulib/plugin/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zulib
{
namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

// Lower case as the C locale has it: only A..Z change.
char lowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = lowerCase(c);
    return text;
}

// The host's view of an engine value. A single may hold a field outside its parameter's range
// (a name padded with zero bytes), which the engine keeps as it is; a host value lies in 0..1.
float hostValue(float engineValue)
{
    return std::clamp(engineValue, 0.0f, 1.0f);
}

// Events one block can carry before the event lists grow.
constexpr size_t kEventRoom = 256;
} // namespace

Plugin::Plugin(IPluginListener& listener) : m_engine(*this), m_listener(listener)
{
    m_incomingEvents.reserve(kEventRoom);
    m_renderEvents.reserve(kEventRoom);
    m_spentSysex.reserve(SysexStore::kBuffers);
    m_returningSysex.reserve(SysexStore::kBuffers);
    for (int index = 0; index < kParameterCount; ++index)
        m_mirror[index].store(hostValue(m_engine.normalizedValue(index)), std::memory_order_relaxed);
}

Plugin::~Plugin() = default;

void Plugin::process(float** outputs, int32_t frames)
{
    // A block without frames leaves the queued events for the next one.
    if (frames <= 0)
        return;
    base::RenderingScope rendering;
    {
        Lock eventLock(m_eventLock);
        m_incomingEvents.swap(m_renderEvents);
    }
    {
        Lock engineLock(m_engineLock);
        applySampleRate();
        orderBlockEvents(m_renderEvents, frames);
        auto* resampler = dynamic_cast<Resampler*>(m_engine.rateConverter());
        if (resampler == nullptr || resampler->isBypassed())
        {
            m_engine.process(outputs, frames, m_renderEvents);
            setAsideSysex(m_renderEvents);
        }
        else
        {
            resampler->process(outputs, frames, m_renderEvents);
        }
        m_spentSysex.swap(m_returningSysex);
    }
    m_renderEvents.clear();
    if (!m_returningSysex.empty())
    {
        Lock eventLock(m_eventLock);
        for (std::vector<uint8_t>& bytes : m_returningSysex)
            m_sysexStore.giveBack(bytes);
        m_returningSysex.clear();
    }
}

void Plugin::addMidiEvent(const MidiEvent& event)
{
    if (!event.sysex.empty())
    {
        addSysex(event.sysex.data(), event.sysex.size(), event.sampleOffset);
        return;
    }
    Lock eventLock(m_eventLock);
    m_incomingEvents.push_back(event);
}

void Plugin::addSysex(const uint8_t* bytes, size_t size, int32_t sampleOffset)
{
    if (size == 0)
        return;
    MidiEvent queued;
    queued.sampleOffset = sampleOffset;
    Lock eventLock(m_eventLock);
    if (m_sysexStore.take(bytes, size, queued.sysex))
        m_incomingEvents.push_back(std::move(queued));
}

void Plugin::setAsideSysex(std::vector<MidiEvent>& events)
{
    for (MidiEvent& event : events)
    {
        if (event.sysex.capacity() != 0 && m_spentSysex.size() < m_spentSysex.capacity())
            m_spentSysex.push_back(std::move(event.sysex));
    }
}

void Plugin::setSampleRate(float hostRate)
{
    if (!(hostRate > 0) || !std::isfinite(hostRate))
    {
        LOG_LINE("Ignoring host sample rate " << hostRate << ", keeping "
                                              << m_requestedRate.load(std::memory_order_relaxed));
        return;
    }
    m_requestedRate.store(hostRate, std::memory_order_relaxed);
}

void Plugin::resume()
{
    Lock engineLock(m_engineLock);
    applySampleRate();
}

void Plugin::applySampleRate()
{
    const float hostRate = m_requestedRate.load(std::memory_order_relaxed);
    if (!(hostRate > 0) || hostRate == m_engine.hostSampleRate() || hostRate == m_refusedRate)
        return;
    std::unique_ptr<Resampler> converter =
        Resampler::create(hostRate,
                          [this](float* const* outputs, int frames, std::vector<MidiEvent>& events)
                          {
                              m_engine.process(outputs, frames, events);
                              setAsideSysex(events);
                          });
    if (!converter)
    {
        m_refusedRate = hostRate;
        return;
    }
    m_refusedRate = 0;
    // Events the old converter still held go with it, as before; their SysEx storage stays.
    if (auto* old = dynamic_cast<Resampler*>(m_engine.rateConverter()))
    {
        std::vector<MidiEvent> dropped = old->takeScheduledEvents();
        setAsideSysex(dropped);
    }
    m_engine.setHostSampleRate(hostRate);
    m_engine.setRateConverter(std::move(converter));
}

void Plugin::setParameter(uint32_t index, float value)
{
    if (index >= static_cast<uint32_t>(kParameterCount))
        return;
    // The mirror holds what the engine applies: a host value outside 0..1 counts as its
    // nearest end, and one without a value changes nothing.
    if (std::isnan(value))
    {
        LOG_LINE("Ignoring parameter " << index << " without a value");
        return;
    }
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == m_mirror[index].load(std::memory_order_relaxed))
        return;
    m_mirror[index].store(value, std::memory_order_relaxed);

    Lock engineLock(m_engineLock);
    // A notification on another thread may have fed an older value back into the mirror
    // between the store above and the lock; the host's latest value wins.
    m_mirror[index].store(value, std::memory_order_relaxed);
    const int id = static_cast<int>(index);
    // An engine value outside the range already stands for the nearer end: left untouched.
    if (hostValue(m_engine.normalizedValue(id)) != value)
        m_engine.setParameter(id, value);
    if (m_editor != nullptr)
        m_editor->onParameterChanged(index, value);
}

float Plugin::getParameter(uint32_t index) const
{
    if (index >= static_cast<uint32_t>(kParameterCount))
        return 0;
    return m_mirror[index].load(std::memory_order_relaxed);
}

bool Plugin::sendParameterChange(uint32_t index, float value)
{
    Lock engineLock(m_engineLock);
    return m_engine.parameterToSysex(static_cast<int>(index), value);
}

bool Plugin::setSingle(uint32_t index)
{
    Lock engineLock(m_engineLock);
    return m_engine.setSingle(index);
}

uint32_t Plugin::getCurrentSingleIndex()
{
    Lock engineLock(m_engineLock);
    return m_engine.currentSingleIndex();
}

uint32_t Plugin::getSingleCount()
{
    Lock engineLock(m_engineLock);
    return m_engine.singleCount();
}

void Plugin::getCurrentSingle(Single& out)
{
    Lock engineLock(m_engineLock);
    out = m_engine.currentSingle();
}

bool Plugin::getSingle(Single& out, uint32_t index)
{
    Lock engineLock(m_engineLock);
    if (index >= m_engine.singleCount())
        return false;
    out = m_engine.single(index);
    return true;
}

bool Plugin::setSingles(uint32_t first, const std::vector<Single>& singles)
{
    Lock engineLock(m_engineLock);
    if (static_cast<uint64_t>(first) + singles.size() > m_engine.singleCount())
        return false;

    bool changed = false;
    for (size_t i = 0; i < singles.size(); ++i)
    {
        const uint32_t index = first + static_cast<uint32_t>(i);
        if (m_engine.single(index) == singles[i])
            continue;
        const bool current = index == m_engine.currentSingleIndex();
        if (current)
            m_engine.stopAllVoices(); // before the store, so the cut voices fade with what they played
        m_engine.replaceSingle(index, singles[i]);
        changed = true;
        if (current)
        {
            m_engine.refreshParametersFromSingle(m_engine.single(index));
            onCurrentSingleParametersChanged(static_cast<int>(index));
        }
    }
    if (changed)
        onSinglesReplaced(static_cast<int>(first), static_cast<int>(singles.size()));
    return changed;
}

bool Plugin::resetSingle(uint32_t index)
{
    Lock engineLock(m_engineLock);
    if (!m_engine.isSingleModified(index))
        return false;
    const Single factory = m_engine.factorySingle(index);
    return m_engine.storeSingle(index, factory);
}

bool Plugin::findSingles(std::vector<uint32_t>& out, const std::string& text, uint32_t maxResults)
{
    const std::string wanted = lowerCase(text);
    out.clear();

    Lock engineLock(m_engineLock);
    const uint32_t count = m_engine.singleCount();
    out.reserve(std::min(maxResults, count));
    for (uint32_t index = 0; index < count && out.size() < maxResults; ++index)
    {
        const char* name = m_engine.single(index).name;
        const std::string lowered =
            lowerCase(std::string(name, strnlen(name, sizeof m_engine.single(index).name)));
        if (lowered.find(wanted) != std::string::npos)
            out.push_back(index);
    }
    return !out.empty();
}

bool Plugin::getState(std::vector<uint8_t>& out, bool currentSingleOnly)
{
    if (currentSingleOnly)
    {
        Single single;
        getCurrentSingle(single);
        return Sysex::writeSingles(out, single, 0, StorageLocation::I, 0);
    }
    Lock engineLock(m_engineLock);
    m_engine.saveState(out);
    return !out.empty();
}

bool Plugin::setState(const std::vector<uint8_t>& data, bool currentSingleOnly)
{
    if (currentSingleOnly)
    {
        Sysex sysex;
        sysex.read(data, Sysex::AnyChannel);
        if (sysex.singles.empty())
            return false;
        Lock engineLock(m_engineLock);
        return m_engine.storeSingle(m_engine.currentSingleIndex(), sysex.singles.front());
    }
    Lock engineLock(m_engineLock);
    if (!m_engine.loadState(data))
        return false;
    // The restored values (the mix controls in practice) arrive after the switch to the stored
    // single has been reported; report them too.
    syncParameters();
    return true;
}

void Plugin::setEditor(IEditor* editor)
{
    Lock engineLock(m_engineLock);
    m_editor = editor;
}

void Plugin::syncParameters()
{
    for (int id = 0; id < kParameterCount; ++id)
    {
        const float value = hostValue(m_engine.normalizedValue(id));
        // Any inequality counts, a NaN on either side included.
        if (value != m_mirror[id].load(std::memory_order_relaxed))
        {
            const uint32_t index = static_cast<uint32_t>(id);
            if (m_editor != nullptr)
                m_editor->onParameterChanged(index, value);
            m_listener.onParameterChanged(index, value);
        }
    }
}

void Plugin::onCurrentSingleChanged(int index)
{
    syncParameters();
    m_listener.onProgramChanged(static_cast<uint32_t>(index));
    if (m_editor != nullptr)
        m_editor->onProgramChanged(static_cast<uint32_t>(index));
}

void Plugin::onSingleModified(int index)
{
    if (m_editor != nullptr)
        m_editor->onSingleChanged(static_cast<uint32_t>(index));
    m_listener.onSingleChanged(static_cast<uint32_t>(index));
}

void Plugin::onCurrentSingleParametersChanged(int index)
{
    syncParameters();
    if (m_editor != nullptr)
        m_editor->onCurrentSingleParametersChanged(static_cast<uint32_t>(index));
    m_listener.onCurrentSingleParametersChanged(static_cast<uint32_t>(index));
}

void Plugin::sendSysex(const MidiEvent& event)
{
    m_listener.sendSysex(event);
}

void Plugin::onSinglesReplaced(int firstIndex, int count)
{
    if (m_editor != nullptr)
        m_editor->onSinglesChanged(static_cast<uint32_t>(firstIndex), static_cast<uint32_t>(count));
    m_listener.onSinglesChanged(static_cast<uint32_t>(firstIndex), static_cast<uint32_t>(count));
}

void Plugin::getAdditionalState(std::vector<uint8_t>& out)
{
    m_listener.getAdditionalState(out);
}

void Plugin::setAdditionalState(const std::vector<uint8_t>& blob)
{
    m_listener.setAdditionalState(blob);
}

} // namespace zulib
