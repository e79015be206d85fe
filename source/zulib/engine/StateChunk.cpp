#include "zulib/engine/StateChunk.h"

#include "zulib/patch/Sysex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zulib
{
namespace
{

constexpr int32_t kStateVersionWithoutBlob = 1;

// One all-singles dump: F0, seven header bytes, 32 blocks, F7.
constexpr size_t kGroupMessageSize = 8 + kBankGroupSize * SingleBlockSize + 1;
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;

// Reads the little-endian fields of a chunk and remembers whether any read ran past its end.
class ChunkReader
{
public:
    explicit ChunkReader(const std::vector<uint8_t>& chunk) : m_chunk(chunk) {}

    bool readInt32(int32_t& out)
    {
        if (remaining() < 4)
            return fail();
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(m_chunk[m_position + i]) << (8 * i);
        m_position += 4;
        out = static_cast<int32_t>(bits);
        return true;
    }

    bool readFloat(float& out)
    {
        int32_t bits = 0;
        if (!readInt32(bits))
            return false;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }

    // A length field: non-negative and no longer than what is left.
    bool readLength(int32_t& out, size_t unitSize)
    {
        if (!readInt32(out))
            return false;
        if (out < 0 || static_cast<size_t>(out) > remaining() / unitSize)
            return fail();
        return true;
    }

    const uint8_t* take(size_t count)
    {
        const uint8_t* bytes = m_chunk.data() + m_position;
        m_position += count;
        return bytes;
    }

    size_t remaining() const { return m_chunk.size() - m_position; }
    size_t position() const { return m_position; }

private:
    bool fail()
    {
        m_position = m_chunk.size();
        return false;
    }

    const std::vector<uint8_t>& m_chunk;
    size_t m_position = 0;
};

// The header: everything before the bank. False, with the reason, at the first broken rule.
bool readHeader(ChunkReader& reader, size_t chunkSize, StateChunk& state)
{
    int32_t version = 0;
    if (!reader.readInt32(version))
    {
        state.refusal = "Unable to restore state, the chunk holds " + std::to_string(chunkSize) + " bytes";
        return false;
    }
    if (version != kStateVersion && version != kStateVersionWithoutBlob)
    {
        state.refusal = "Unable to restore state, unknown version number " + std::to_string(version);
        return false;
    }

    int32_t settingsSize = 0;
    int32_t valueCount = 0;
    int32_t blobSize = 0;
    int32_t storedCount = 0; // not used: the bank is always 24 groups of 32
    bool complete = reader.readLength(settingsSize, 1);
    if (complete)
    {
        // Fields beyond a shorter settings block keep their values.
        const uint8_t* settings = reader.take(static_cast<size_t>(settingsSize));
        std::memcpy(&state.midiSettings, settings,
                    std::min(sizeof(MidiSettings), static_cast<size_t>(settingsSize)));
        complete = reader.readLength(valueCount, sizeof(float));
    }
    if (complete)
    {
        state.values.resize(static_cast<size_t>(valueCount));
        for (float& value : state.values)
            reader.readFloat(value);
        if (version == kStateVersion)
        {
            complete = reader.readLength(blobSize, 1);
            const uint8_t* blob = reader.take(complete ? static_cast<size_t>(blobSize) : 0);
            state.blob.assign(blob, blob + (complete ? blobSize : 0));
        }
    }
    complete = complete && reader.readInt32(state.currentSingle) && reader.readInt32(storedCount);
    if (!complete)
    {
        state.refusal = "Unable to restore state, the chunk ends before its fields, at " +
                        std::to_string(chunkSize) + " bytes";
        return false;
    }
    // Values beyond the 109 parameters are not used, so only those are checked.
    for (size_t id = 0; id < std::min(state.values.size(), static_cast<size_t>(kParameterCount)); ++id)
    {
        if (!std::isfinite(state.values[id]))
        {
            state.refusal =
                "Unable to restore state, parameter value " + std::to_string(id) + " is not a number";
            return false;
        }
    }
    if (state.currentSingle < 0 || static_cast<size_t>(state.currentSingle) >= kBankSize)
    {
        state.refusal = "Unable to restore state, stored single " + std::to_string(state.currentSingle) +
                        " is outside the bank of " + std::to_string(kBankSize);
        return false;
    }
    return true;
}

// One dump of the bank at its own position: a whole message of exactly the dump's length, every
// byte inside it a data byte, that the SysEx reader takes as 32 singles (each block's checksum
// holds). The singles go to out.
bool readGroup(const uint8_t* message, Sysex& reader, Single* out)
{
    if (message[0] != kSysexStart || message[kGroupMessageSize - 1] != kSysexEnd)
        return false;
    // A byte with its top bit set cannot be SysEx data, and the block checksums (modulo 128) do
    // not notice it.
    if (std::any_of(message + 1, message + kGroupMessageSize - 1, [](uint8_t byte) { return byte > 0x7F; }))
        return false;
    reader.clear();
    if (!reader.readSysex(message, kGroupMessageSize, Sysex::AnyChannel) ||
        reader.singles.size() != kBankGroupSize)
        return false;
    std::copy(reader.singles.begin(), reader.singles.end(), out);
    return true;
}

} // namespace

bool readStateChunk(const std::vector<uint8_t>& chunk, StateChunk& state)
{
    ChunkReader reader(chunk);
    if (!readHeader(reader, chunk.size(), state))
        return false;

    state.singles.assign(kBankSize, Single{});
    Sysex sysex;
    bool anyRead = false;
    const size_t bankStart = reader.position();
    state.bankStart = bankStart;
    state.bankEnd = bankStart + kBankGroupCount * kGroupMessageSize;
    for (size_t g = 0; g < kBankGroupCount; ++g)
    {
        const size_t start = bankStart + g * kGroupMessageSize;
        if (chunk.size() < start + kGroupMessageSize)
            state.groups[g] = GroupStatus::Missing;
        else if (readGroup(chunk.data() + start, sysex, state.singles.data() + g * kBankGroupSize))
            state.groups[g] = GroupStatus::Read;
        else
            state.groups[g] = GroupStatus::Damaged;
        anyRead = anyRead || state.groups[g] == GroupStatus::Read;
    }
    if (!anyRead)
    {
        state.refusal = "Unable to restore state, the chunk holds no readable singles";
        return false;
    }
    return true;
}

} // namespace zulib
