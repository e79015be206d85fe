#include "zulib/plugin/Plugin.h"

#include "base/log.h"
#include "zulib/patch/Sysex.h"
#include "zulib/plugin/BlockEvents.h"
#include "zulib/plugin/PriorityInheritance.h"
#include "zulib/plugin/Resampler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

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

// How long the rendering thread tries for the engine lock before it waits in the system (see
// EngineAccess::spinForLock), and how often it looks at the clock meanwhile.
constexpr std::chrono::microseconds kLongestSpin{200};
constexpr int kSpinsPerClockRead = 16;

// Tells the processor that this is a spin loop (it saves power and gives a sibling hardware
// thread room).
inline void pauseForSpin()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Events one block can carry before the event lists grow.
constexpr size_t kEventRoom = 256;
} // namespace

class Plugin::EngineAccess
{
public:
    // timed: the audio thread, whose longest wait is kept.
    explicit EngineAccess(Plugin& plugin, bool timed = false) : m_plugin(plugin)
    {
        IEngineLockProbe* probe = m_plugin.m_lockProbe.load(std::memory_order_relaxed);
        int64_t waited = 0;
        if (!timed)
            m_plugin.m_engineLock.lock();
        else if (!m_plugin.m_engineLock.try_lock())
        {
            if (probe != nullptr)
                probe->onLockWait();
            const auto start = std::chrono::steady_clock::now();
            if (!spinForLock(start))
                m_plugin.m_engineLock.lock();
            waited = keepLongest(m_plugin.m_longestRenderWait, std::chrono::steady_clock::now() - start);
        }
        m_outermost = m_plugin.m_engineLockDepth++ == 0;
        if (m_outermost)
        {
            m_acquired = std::chrono::steady_clock::now();
            m_probe = probe;
            m_timed = timed;
            if (m_probe != nullptr)
                m_probe->onLockTaken(timed, waited);
        }
        // A thread that renders queues its lines anyway; any other keeps them until the lock is
        // released.
        if (m_outermost && !base::isRendering())
        {
            m_logWaits.emplace();
            m_linesBefore = base::linesQueuedHere();
        }
    }

    ~EngineAccess()
    {
        PendingNotifications pending;
        if (m_outermost && m_plugin.m_pending.any)
        {
            pending = m_plugin.m_pending;
            m_plugin.m_pending = PendingNotifications();
        }
        if (m_outermost)
        {
            if (m_probe != nullptr)
                m_probe->onLockReleasing(m_timed);
            keepLongest(m_plugin.m_longestHold, std::chrono::steady_clock::now() - m_acquired);
        }
        --m_plugin.m_engineLockDepth;
        m_plugin.m_engineLock.unlock();
        if (m_logWaits)
        {
            // The count is the scope's own: read it before the scope ends.
            const bool linesWait = base::linesQueuedHere() != m_linesBefore;
            m_logWaits.reset();
            if (linesWait)
                base::flushLog();
        }
        if (pending.any)
            m_plugin.deliver(pending);
    }

    EngineAccess(const EngineAccess&) = delete;
    EngineAccess& operator=(const EngineAccess&) = delete;

private:
    // Every hold of another thread is a short copy or swap, so the rendering thread keeps trying
    // for a while before it waits in the system: a thread put to sleep is woken only some time
    // after the lock is released (on a loaded or virtual machine often far longer than the hold),
    // and meanwhile the releasing thread may take the lock again. True when the lock was taken.
    bool spinForLock(std::chrono::steady_clock::time_point start)
    {
        for (;;)
        {
            for (int i = 0; i < kSpinsPerClockRead; ++i)
            {
                pauseForSpin();
                if (m_plugin.m_engineLock.try_lock())
                    return true;
            }
            if (std::chrono::steady_clock::now() - start >= kLongestSpin)
                return false;
        }
    }

    // Keeps the duration if it is the longest yet; returns it in nanoseconds.
    static int64_t keepLongest(std::atomic<int64_t>& longest, std::chrono::steady_clock::duration duration)
    {
        const int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
        int64_t kept = longest.load(std::memory_order_relaxed);
        while (nanoseconds > kept &&
               !longest.compare_exchange_weak(kept, nanoseconds, std::memory_order_relaxed))
        {
        }
        return nanoseconds;
    }

    Plugin& m_plugin;
    std::chrono::steady_clock::time_point m_acquired;
    bool m_outermost = false;
    bool m_timed = false;
    IEngineLockProbe* m_probe = nullptr; // the outermost scope's, kept for its end
    std::optional<base::RenderingScope> m_logWaits;
    size_t m_linesBefore = 0;
};

Plugin::Plugin(IPluginListener& listener) : m_engine(*this), m_listener(listener)
{
    inheritPriority(m_engineLock);
    m_incomingEvents.reserve(kEventRoom);
    m_renderEvents.reserve(kEventRoom);
    m_spentSysex.reserve(SysexStore::kBuffers);
    m_returningSysex.reserve(SysexStore::kBuffers);
    m_outgoing.sysex.reserve(MidiOutQueue::kMessageBytes);
    m_bankCopy = m_engine.bank();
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
        EngineAccess access(*this, true);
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
    deliverMidiOut();
}

void Plugin::deliverMidiOut()
{
    uint8_t bytes[MidiOutQueue::kMessageBytes];
    for (size_t size = m_midiOut.pop(bytes); size > 0; size = m_midiOut.pop(bytes))
    {
        m_outgoing.sysex.assign(bytes, bytes + size); // within the reserved storage
        m_listener.sendSysex(m_outgoing);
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
    EngineAccess access(*this);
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

    EngineAccess access(*this);
    // A change on another thread may have taken another value into the mirror between the
    // store above and the lock; the host's latest value wins.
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
    EngineAccess access(*this);
    return m_engine.parameterToSysex(static_cast<int>(index), value);
}

bool Plugin::setSingle(uint32_t index)
{
    EngineAccess access(*this);
    return m_engine.setSingle(index);
}

uint32_t Plugin::getCurrentSingleIndex()
{
    EngineAccess access(*this);
    return m_engine.currentSingleIndex();
}

uint32_t Plugin::getSingleCount()
{
    std::lock_guard bankLock(m_bankLock);
    return static_cast<uint32_t>(m_bankCopy.size());
}

void Plugin::getCurrentSingle(Single& out)
{
    EngineAccess access(*this);
    out = m_engine.currentSingle();
}

bool Plugin::getSingle(Single& out, uint32_t index)
{
    std::lock_guard bankLock(m_bankLock);
    if (index >= m_bankCopy.size())
        return false;
    updateBankCopy();
    out = m_bankCopy[index];
    return true;
}

void Plugin::updateBankCopy()
{
    // Nothing changed since the last update: the copy is the bank. A change made meanwhile on
    // another thread is read by the next reader.
    if (!m_engine.bankChanged())
        return;
    EngineAccess access(*this);
    m_engine.takeBankChanges(m_bankCopy);
}

bool Plugin::setSingles(uint32_t first, const std::vector<Single>& singles)
{
    EngineAccess access(*this);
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
    EngineAccess access(*this);
    if (!m_engine.isSingleModified(index))
        return false;
    const Single factory = m_engine.factorySingle(index);
    return m_engine.storeSingle(index, factory);
}

bool Plugin::findSingles(std::vector<uint32_t>& out, const std::string& text, uint32_t maxResults)
{
    const std::string wanted = lowerCase(text);
    out.clear();

    // The names are searched in the bank copy.
    std::lock_guard bankLock(m_bankLock);
    updateBankCopy();
    const uint32_t count = static_cast<uint32_t>(m_bankCopy.size());
    out.reserve(std::min(maxResults, count));
    std::string lowered;
    lowered.reserve(SingleNameLength);
    for (uint32_t index = 0; index < count && out.size() < maxResults; ++index)
    {
        const char* name = m_bankCopy[index].name;
        lowered.assign(name, strnlen(name, SingleNameLength));
        for (char& c : lowered)
            c = lowerCase(c);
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
    // The settings under the engine lock, the bank from the bank copy; the listener's record and
    // the encoding without either lock.
    EngineState state;
    state.values.reserve(kParameterCount);
    {
        std::lock_guard bankLock(m_bankLock);
        {
            EngineAccess access(*this);
            m_engine.takeBankChanges(m_bankCopy);
            m_engine.captureSettings(state);
        }
        state.singles = m_bankCopy;
    }
    m_listener.getAdditionalState(state.blob);
    Engine::writeState(state, out);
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
        EngineAccess access(*this);
        return m_engine.storeSingle(m_engine.currentSingleIndex(), sysex.singles.front());
    }
    // Decoded and checked without the lock; put in place under it. The bank it replaces leaves
    // with state, after the lock.
    EngineState state;
    {
        EngineAccess access(*this);
        state.midiSettings = m_engine.midiSettings(); // what a shorter settings block keeps
    }
    if (!Engine::loadState(data, state))
        return false;
    // The groups read go into the bank copy first; the engine then swaps the whole bank in and
    // marks none of them changed. The bank lock is let go before the engine lock, whose release
    // tells the listener of the change (which may read the bank).
    std::unique_lock bankLock(m_bankLock);
    m_bankCopy.resize(state.singles.size());
    for (size_t g = 0; g < kBankGroupCount; ++g)
    {
        if (!state.groupRead[g])
            continue;
        const auto first = static_cast<std::ptrdiff_t>(g * kBankGroupSize);
        std::copy_n(state.singles.begin() + first, kBankGroupSize, m_bankCopy.begin() + first);
    }
    EngineAccess access(*this);
    bankLock.unlock();
    m_engine.applyState(state);
    if (m_editor != nullptr)
        m_editor->onControllersReplaced();
    // The restored values (the mix controls in practice) arrive after the switch to the stored
    // single has been reported; report them too.
    syncParameters();
    return true;
}

void Plugin::setEditor(IEditor* editor)
{
    EngineAccess access(*this);
    m_editor = editor;
}

bool Plugin::storeSingle(uint32_t index, const Single& single)
{
    EngineAccess access(*this);
    return m_engine.storeSingle(index, single);
}

void Plugin::setSingleName(const std::string& text)
{
    EngineAccess access(*this);
    m_engine.setSingleName(text);
}

bool Plugin::swapSourcePair(uint32_t pair)
{
    if (pair > 1)
        return false;
    EngineAccess access(*this);
    Single single = m_engine.currentSingle();
    std::swap(single.sources[2 * pair], single.sources[2 * pair + 1]);
    return m_engine.storeSingle(m_engine.currentSingleIndex(), single);
}

bool Plugin::isSingleModified(uint32_t index)
{
    // The factory copy never changes; it is shared by every engine and read without a lock.
    std::lock_guard bankLock(m_bankLock);
    if (index >= m_bankCopy.size() || index >= m_engine.factorySingleCount())
        return false;
    updateBankCopy();
    return !(m_bankCopy[index] == m_engine.factorySingle(index));
}

bool Plugin::getFactorySingle(Single& out, uint32_t index)
{
    if (index >= m_engine.factorySingleCount())
        return false;
    out = m_engine.factorySingle(index);
    return true;
}

uint32_t Plugin::listSingles(const std::vector<uint32_t>& positions, std::vector<SingleListing>& out)
{
    out.assign(positions.size(), SingleListing());
    std::lock_guard bankLock(m_bankLock);
    uint32_t current = 0;
    {
        EngineAccess access(*this);
        m_engine.takeBankChanges(m_bankCopy);
        current = m_engine.currentSingleIndex();
    }
    const uint32_t count = static_cast<uint32_t>(m_bankCopy.size());
    const uint32_t factoryCount = m_engine.factorySingleCount();
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const uint32_t index = positions[i];
        if (index >= count)
            continue;
        out[i].single = m_bankCopy[index];
        out[i].modified = index < factoryCount && !(m_bankCopy[index] == m_engine.factorySingle(index));
    }
    return current;
}

int64_t Plugin::takeLongestRenderWait()
{
    return m_longestRenderWait.exchange(0, std::memory_order_relaxed);
}

int64_t Plugin::takeLongestHold()
{
    return m_longestHold.exchange(0, std::memory_order_relaxed);
}

void Plugin::setLockProbe(IEngineLockProbe* probe)
{
    m_lockProbe.store(probe, std::memory_order_relaxed);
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
            // Taken into the mirror now, under the lock, so that the host's view follows the
            // engine's last change even when two threads report at once.
            m_mirror[id].store(value, std::memory_order_relaxed);
            if (m_editor != nullptr)
                m_editor->onParameterChanged(index, value);
            m_pending.parameter(index, value);
        }
    }
}

void Plugin::deliver(const PendingNotifications& pending)
{
    for (uint32_t index = 0; index < static_cast<uint32_t>(kParameterCount); ++index)
    {
        if (pending.parameters.test(index))
            m_listener.onParameterChanged(index, pending.values[index]);
    }
    if (pending.programChanged)
        m_listener.onProgramChanged(pending.program);
    if (pending.currentValuesChanged)
        m_listener.onCurrentSingleParametersChanged(pending.currentSingle);
    if (pending.singlesChanged)
    {
        if (pending.singlesRun)
            m_listener.onSinglesChanged(pending.singlesFirst, pending.singlesEnd - pending.singlesFirst);
        else
            m_listener.onSingleChanged(pending.singlesFirst);
    }
}

void Plugin::onCurrentSingleChanged(int index)
{
    syncParameters();
    m_pending.programChanged = true;
    m_pending.program = static_cast<uint32_t>(index);
    m_pending.any = true;
    if (m_editor != nullptr)
        m_editor->onProgramChanged(static_cast<uint32_t>(index));
}

void Plugin::onSingleModified(int index)
{
    if (m_editor != nullptr)
        m_editor->onSingleChanged(static_cast<uint32_t>(index));
    m_pending.singles(static_cast<uint32_t>(index), 1, false);
}

void Plugin::onCurrentSingleParametersChanged(int index)
{
    syncParameters();
    if (m_editor != nullptr)
        m_editor->onCurrentSingleParametersChanged(static_cast<uint32_t>(index));
    m_pending.currentValuesChanged = true;
    m_pending.currentSingle = static_cast<uint32_t>(index);
    m_pending.any = true;
}

void Plugin::sendSysex(const MidiEvent& event)
{
    // A host that stops processing leaves every later message without room: one line when the
    // output fills and one when it takes messages again, not one per message.
    if (!m_midiOut.push(event.sysex.data(), event.sysex.size()))
    {
        if (m_midiOutDropped.fetch_add(1, std::memory_order_relaxed) == 0)
            LOG_LINE("No room for MIDI messages to the host: dropping them until it takes its output");
        return;
    }
    if (const uint32_t dropped = m_midiOutDropped.exchange(0, std::memory_order_relaxed); dropped > 0)
        LOG_LINE("The host takes MIDI output again; " << dropped << " messages to it were dropped");
}

void Plugin::onSinglesReplaced(int firstIndex, int count)
{
    if (m_editor != nullptr)
        m_editor->onSinglesChanged(static_cast<uint32_t>(firstIndex), static_cast<uint32_t>(count));
    m_pending.singles(static_cast<uint32_t>(firstIndex), static_cast<uint32_t>(count), true);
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
