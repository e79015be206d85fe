// The engine's program state: switching, storing and renaming singles, the state chunk the host
// keeps with a project, the log dump of a single and the engine side of the SysEx exchange.

#include "zulib/engine/Engine.h"
#include "zulib/engine/StateChunk.h"

#include "base/LittleEndian.h"
#include "base/log.h"
#include "zulib/patch/Sysex.h"
#include "zulib/tuning/Mts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <utility>

namespace zulib
{
namespace
{

// Reply functions of the instrument's SysEx protocol.
constexpr uint8_t kReplyStored = 0x40;
constexpr uint8_t kReplyNotStored = 0x41;
constexpr uint8_t kReplyRefused = 0x42;
constexpr uint8_t kReplyMachineId = 0x61;
constexpr uint32_t kHighestStorageNumber = 127;

using base::appendInt32;

void appendFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    appendInt32(out, static_cast<int32_t>(bits));
}

// The short reply of the instrument's protocol with its function code.
struct Reply
{
    uint8_t bytes[7];
};

Reply reply(uint8_t channel, uint8_t function)
{
    return {{0xF0, 0x40, channel, function, 0x00, 0x03, 0xF7}};
}

// A tuning other than equal temperament follows the bank as a tuning dump, which readers of
// chunks without one skip as a message from another manufacturer. Equal temperament writes
// nothing, so such a chunk is the same as one from before tunings.
void appendTuning(std::vector<uint8_t>& out, const Tuning& tuning)
{
    if (tuning == Tuning::equalTemperament())
        return;
    uint8_t dump[mts::kBulkDumpSize];
    const size_t size = mts::writeBulkDump(tuning, mts::kAllDevices, 0, dump);
    out.insert(out.end(), dump, dump + size);
}

// The tuning stored after the bank: the last well-formed tuning dump among the messages from
// `from` on; equal temperament when there is none.
Tuning storedTuning(const std::vector<uint8_t>& chunk, size_t from)
{
    Tuning tuning = Tuning::equalTemperament();
    size_t start = from;
    while (start < chunk.size())
    {
        if (chunk[start] != 0xF0)
        {
            ++start;
            continue;
        }
        const auto end = std::find(chunk.begin() + static_cast<std::ptrdiff_t>(start) + 1, chunk.end(), 0xF7);
        if (end == chunk.end())
            break;
        const size_t size = static_cast<size_t>(end - chunk.begin()) + 1 - start;
        mts::readStoredDump(chunk.data() + start, size, tuning);
        start += size;
    }
    return tuning;
}

// The learned controllers stored after the bank: the last record among the messages from `from`
// on (NotARecord when there is none, as in every chunk from before learning). A damaged record
// leaves map alone and says why in reason.
ControllerRecordStatus storedControllers(const std::vector<uint8_t>& chunk, size_t from, ControllerMap& map,
                                         std::string& reason)
{
    ControllerRecordStatus status = ControllerRecordStatus::NotARecord;
    size_t start = from;
    while (start < chunk.size())
    {
        if (chunk[start] != 0xF0)
        {
            ++start;
            continue;
        }
        const uint8_t* message = chunk.data() + start;
        const auto end = std::find(chunk.begin() + static_cast<std::ptrdiff_t>(start) + 1, chunk.end(), 0xF7);
        if (end == chunk.end())
        {
            if (beginsControllerRecord(message, chunk.size() - start))
            {
                reason = "the record is cut short";
                status = ControllerRecordStatus::Damaged;
            }
            break;
        }
        const size_t size = static_cast<size_t>(end - chunk.begin()) + 1 - start;
        std::string why;
        switch (readControllerRecord(message, size, map, why))
        {
        case ControllerRecordStatus::Read:
            status = ControllerRecordStatus::Read;
            break;
        case ControllerRecordStatus::Damaged:
            status = ControllerRecordStatus::Damaged;
            reason = why;
            break;
        case ControllerRecordStatus::NotARecord:
            break;
        }
        start += size;
    }
    return status;
}

} // namespace

bool Engine::setSingle(uint32_t index)
{
    if (index >= m_singles.size())
        return false;
    if (m_currentSingleValid && index == m_currentSingle)
        return true;

    LOG_LINE("Switching to single " << index);
    stopAllVoices(); // the cut voices fade out with the single they were playing
    m_currentSingle = index;
    m_currentSingleValid = true;
    const Single& single = m_singles[index];
    setBendRange(single.pitchBendDepth);
    dumpSingle(single);
    refreshParametersFromSingle(single);
    m_listener.onCurrentSingleChanged(static_cast<int>(index));
    return true;
}

bool Engine::storeSingle(uint32_t index, const Single& single)
{
    if (index >= m_singles.size())
        return false;
    if (m_singles[index] == single)
        return true;

    if (index == m_currentSingle)
        stopAllVoices(); // before the store, so the cut voices fade with what they played
    m_singles.edit(index) = single;
    if (index == m_currentSingle)
    {
        refreshParametersFromSingle(m_singles[index]);
        m_listener.onCurrentSingleParametersChanged(static_cast<int>(index));
    }
    m_listener.onSingleModified(static_cast<int>(index));
    return true;
}

void Engine::replaceSingle(uint32_t index, const Single& single)
{
    if (index < m_singles.size())
        m_singles.edit(index) = single;
}

void Engine::setSingleName(const std::string& text)
{
    Single& single = m_singles.edit(m_currentSingle);
    char previous[sizeof single.name];
    std::memcpy(previous, single.name, sizeof previous);

    // The stored name is always ten characters, padded with spaces.
    for (size_t i = 0; i < SingleNameLength; ++i)
        single.name[i] = i < text.size() ? text[i] : ' ';
    single.name[SingleNameLength] = '\0';

    if (std::memcmp(previous, single.name, sizeof previous) != 0)
        m_listener.onCurrentSingleParametersChanged(static_cast<int>(m_currentSingle));
}

bool Engine::isSingleModified(uint32_t index) const
{
    // The bank and the factory content both hold 768 singles; an index outside them has nothing
    // to compare with.
    if (index >= m_singles.size() || index >= m_factorySingles.size())
        return false;
    return !(m_singles[index] == m_factorySingles[index]);
}

void Engine::saveState(std::vector<uint8_t>& out)
{
    EngineState state;
    captureState(state);
    m_listener.getAdditionalState(state.blob);
    writeState(state, out);
}

void Engine::captureState(EngineState& state) const
{
    captureSettings(state);
    state.singles = m_singles.singles();
}

void Engine::captureSettings(EngineState& state) const
{
    state.midiSettings = m_midiSettings;
    state.values.resize(kParameterCount);
    for (int id = 0; id < kParameterCount; ++id)
        state.values[static_cast<size_t>(id)] = normalizedValue(id);
    state.currentSingle = static_cast<int32_t>(m_currentSingle);
    state.tuning = m_tuning;
    state.controllers = m_controllers;
}

void Engine::writeState(const EngineState& state, std::vector<uint8_t>& out)
{
    const MidiSettings& midiSettings = state.midiSettings;
    const std::vector<Single>& singles = state.singles;
    appendInt32(out, kStateVersion);

    appendInt32(out, static_cast<int32_t>(sizeof(MidiSettings)));
    const int32_t settings[] = {
        midiSettings.midiChannel,
        midiSettings.omni,
        midiSettings.programChangeEnabled,
        midiSettings.channelPressureEnabled,
        midiSettings.reserved1,
        midiSettings.modWheelEnabled,
        midiSettings.volumeEnabled,
        midiSettings.sustainEnabled,
        midiSettings.reserved2,
        midiSettings.sysexEnabled,
        midiSettings.panEnabled,
    };
    static_assert(sizeof settings == sizeof(MidiSettings));
    for (int32_t field : settings)
        appendInt32(out, field);

    appendInt32(out, static_cast<int32_t>(state.values.size()));
    for (float value : state.values)
        appendFloat(out, value);

    appendInt32(out, static_cast<int32_t>(state.blob.size()));
    out.insert(out.end(), state.blob.begin(), state.blob.end());

    appendInt32(out, state.currentSingle);
    appendInt32(out, static_cast<int32_t>(singles.size()));

    // The bank as all-singles dumps; location I and i alternate so each pair of dumps reads back
    // as the 64 singles of one instrument bank.
    std::vector<Single> group(kBankGroupSize);
    std::vector<uint8_t> message;
    for (size_t g = 0; (g + 1) * kBankGroupSize <= singles.size(); ++g)
    {
        std::copy_n(singles.begin() + static_cast<std::ptrdiff_t>(g * kBankGroupSize), kBankGroupSize,
                    group.begin());
        const StorageLocation location = g % 2 == 0 ? StorageLocation::I : StorageLocation::i;
        if (Sysex::writeSingles(message, group, 0, location, 0))
            out.insert(out.end(), message.begin(), message.end());
    }
    appendTuning(out, state.tuning);
    appendControllerRecord(state.controllers, out);
}

bool Engine::loadState(const std::vector<uint8_t>& chunk)
{
    EngineState state;
    state.midiSettings = m_midiSettings;
    if (!loadState(chunk, state))
        return false;
    applyState(state);
    return true;
}

bool Engine::loadState(const std::vector<uint8_t>& chunk, EngineState& state)
{
    // Read and check the whole chunk first, so that a chunk that is refused changes nothing.
    StateChunk chunkState;
    chunkState.midiSettings = state.midiSettings;
    if (!readStateChunk(chunk, chunkState))
    {
        LOG_LINE(chunkState.refusal);
        return false;
    }
    // A group the chunk could not give keeps what the bank holds when the state is applied.
    for (size_t g = 0; g < kBankGroupCount; ++g)
    {
        if (chunkState.groups[g] == GroupStatus::Read)
            continue;
        LOG_LINE("Keeping singles " << g * kBankGroupSize << " to " << (g + 1) * kBankGroupSize - 1 << ": "
                                    << (chunkState.groups[g] == GroupStatus::Missing
                                            ? "the chunk ends before their dump"
                                            : "their dump in the chunk is damaged"));
    }
    state.midiSettings = chunkState.midiSettings;
    state.values = std::move(chunkState.values);
    state.blob = std::move(chunkState.blob);
    state.currentSingle = chunkState.currentSingle;
    state.singles = std::move(chunkState.singles);
    for (size_t g = 0; g < kBankGroupCount; ++g)
        state.groupRead[g] = chunkState.groups[g] == GroupStatus::Read;
    state.tuning = storedTuning(chunk, chunkState.bankStart);
    state.controllers = ControllerMap();
    std::string reason;
    state.keepControllers = storedControllers(chunk, chunkState.bankEnd, state.controllers, reason) ==
                            ControllerRecordStatus::Damaged;
    if (state.keepControllers)
        LOG_LINE("Keeping the learned controllers: " << reason);
    return true;
}

void Engine::applyState(EngineState& state)
{
    m_midiSettings = state.midiSettings;
    if (!state.blob.empty())
        m_listener.setAdditionalState(state.blob);

    stopAllVoices(); // the cut voices fade out with the single they were playing
    m_tuning = state.tuning;
    if (!state.keepControllers)
        m_controllers = state.controllers;
    // The bank always holds its 768 singles, each at its own position; a group the chunk could
    // not give keeps what it held. The read bank is swapped in, so the old bank is freed by the
    // caller, not here.
    m_singles.restore(state.singles, state.groupRead, kBankGroupSize);
    m_currentSingleValid = false; // makes setSingle switch even to the same index
    setSingle(static_cast<uint32_t>(state.currentSingle));

    // Values that differ from the single's own (in practice the two mix controls) ramp in.
    const int restored = std::min<int>(static_cast<int>(state.values.size()), kParameterCount);
    for (int id = 0; id < restored; ++id)
    {
        const float value = state.values[static_cast<size_t>(id)];
        if (normalizedValue(id) != value)
            setParameter(id, value);
    }
}

void Engine::dumpSingle(const Single& single)
{
    // Built in the log's fixed buffer: a program change on the audio thread allocates nothing.
    base::LogText text;
    text << "\nSingle " << std::string_view(single.name, strnlen(single.name, sizeof single.name)) << ":\n";
    for (int s = 0; s < 4; ++s)
    {
        const SingleSource& source = single.sources[s];
        text << " S" << s + 1 << ":\n";
        text << "  coarse=" << source.coarse << ", fine=" << source.fine << "\n";
        text << "  wave=" << static_cast<int>(source.wave) << " " << Waveforms::name(source.wave) << "\n";
        text << "  env: level=" << source.envLevel << ", dadsr=" << source.envDelay << " " << source.envAttack
             << " " << source.envDecay << " " << source.envSustain << " " << source.envRelease << "\n";
    }
    text << "ampMod S1S2=" << single.ampModS1S2 << ", S3S4=" << single.ampModS3S4 << "\n";
    LOG_LINE(text.view());
}

void Engine::sendReply(const uint8_t* message, size_t size)
{
    // The kept event holds its storage from reply to reply; the listener copies what it keeps.
    m_reply.sysex.assign(message, message + size);
    m_listener.sendSysex(m_reply);
}

bool Engine::handleTuningMessage(const std::vector<uint8_t>& message)
{
    if (!mts::isTuningMessage(message.data(), message.size()))
        return false;
    Tuning tuning = m_tuning;
    const mts::Result result = mts::apply(message.data(), message.size(), tuningDeviceNumber(),
                                          m_midiSettings.midiChannel, m_midiSettings.omni != 0, tuning);
    if (result.dumpRequested)
    {
        uint8_t dump[mts::kBulkDumpSize + 1];
        const size_t size =
            result.bankRequested
                ? mts::writeBankDump(m_tuning, tuningDeviceNumber(), result.bank, result.program, dump)
                : mts::writeBulkDump(m_tuning, tuningDeviceNumber(), result.program, dump);
        sendReply(dump, size);
    }
    if (result.changed)
        setTuning(tuning, result.realTime);
    return true;
}

void Engine::handleSysex(const std::vector<uint8_t>& message)
{
    if (handleTuningMessage(message))
        return;
    // The reader is kept from message to message, so its lists keep their storage.
    Sysex& sysex = m_sysexReader;
    sysex.clear();
    const uint8_t channelFilter =
        m_midiSettings.omni ? Sysex::AnyChannel : static_cast<uint8_t>(m_midiSettings.midiChannel);
    sysex.read(message, channelFilter);
    const uint8_t channel = sysex.channel;

    // Received singles are stored where the dump says; the reply tells whether each one fitted.
    for (size_t k = 0; k < sysex.singles.size(); ++k)
    {
        const uint32_t index = static_cast<uint32_t>(sysex.location) + static_cast<uint32_t>(k);
        const bool stored = storeSingle(index, sysex.singles[k]);
        const Reply answer = reply(channel, stored ? kReplyStored : kReplyNotStored);
        sendReply(answer.bytes, sizeof answer.bytes);
    }
    const Reply refusal = reply(channel, kReplyRefused);
    for (size_t k = 0; k < sysex.multis.size(); ++k)
        sendReply(refusal.bytes, sizeof refusal.bytes);

    for (uint32_t number : sysex.singleRequests)
    {
        // The dump is written straight into the kept reply event.
        m_reply.sysex.clear();
        const bool written =
            number <= kHighestStorageNumber && number < m_singles.size() &&
            Sysex::writeSingles(m_reply.sysex, m_singles[number], channel,
                                static_cast<StorageLocation>(number >> 5), static_cast<int>(number & 63));
        if (written)
            m_listener.sendSysex(m_reply);
        else
            sendReply(refusal.bytes, sizeof refusal.bytes);
    }
    for (size_t k = 0; k < sysex.multiRequests.size(); ++k)
        sendReply(refusal.bytes, sizeof refusal.bytes);

    // Parameter changes edit the current single in place.
    const uint32_t index = m_currentSingle;
    const bool s1s2WasFromS1 = m_singles[index].ampModS1S2 == 2;
    const bool s3s4WasFromS3 = m_singles[index].ampModS3S4 == 2;

    bool applied = false;
    for (const ParameterChange& change : sysex.parameterChanges)
        applied = applyParameterChange(m_singles.edit(index), change) || applied;

    if (applied)
    {
        // The edit went into the single in place; the parameter store must follow it, or the host
        // and the editor keep showing the old values and a running ramp writes them back.
        refreshParametersFromSingle(m_singles[index]);

        // The voices always modulate the second source of a pair by the first; value 2 selects the
        // other direction, which the engine realises by exchanging the two sources.
        bool exchanged = false;
        if ((m_singles[index].ampModS1S2 == 2) != s1s2WasFromS1)
        {
            Single copy = m_singles[index];
            std::swap(copy.sources[0], copy.sources[1]);
            storeSingle(index, copy);
            exchanged = true;
        }
        if ((m_singles[index].ampModS3S4 == 2) != s3s4WasFromS3)
        {
            Single copy = m_singles[index];
            std::swap(copy.sources[2], copy.sources[3]);
            storeSingle(index, copy);
            exchanged = true;
        }
        if (!exchanged)
            m_listener.onCurrentSingleParametersChanged(static_cast<int>(index));
        m_listener.onSingleModified(static_cast<int>(index));
    }

    if (sysex.machineIdRequested)
    {
        const Reply answer = reply(channel, kReplyMachineId);
        sendReply(answer.bytes, sizeof answer.bytes);
    }
}

bool Engine::parameterToSysex(int parameterId, float normalizedValue)
{
    if (parameterId < 0 || parameterId >= kParameterCount)
        return false;

    Single copy = m_singles[m_currentSingle];
    const int value = roundParameterValue(parameterDescriptions[parameterId].denormalize(normalizedValue));
    if (!ParameterConverter::toSingle(copy, parameterId, value))
        return false;

    const std::optional<uint8_t> number = parameterChangeNumber(parameterId);
    if (!number)
        return false;
    const uint8_t source =
        isSourceParameter(parameterId) ? static_cast<uint8_t>(sourceOfParameter(parameterId)) : 0;
    const std::optional<uint8_t> stored = getParameterChangeValue(copy, *number, source);
    if (!stored)
        return false;

    const uint8_t message[] = {0xF0,
                               0x40,
                               0x00,
                               0x10,
                               0x00,
                               0x03,
                               *number,
                               static_cast<uint8_t>(((source << 1) & 7) | (*stored >> 7)),
                               static_cast<uint8_t>(*stored & 0x7F),
                               0xF7};
    sendReply(message, sizeof message);
    return true;
}

} // namespace zulib
