#include "zulib/patch/MidiToSysex.h"

#include "base/log.h"
#include "zulib/patch/Sysex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zulib
{
namespace
{

constexpr uint8_t kSysexStatus = 0xF0;
constexpr uint8_t kEscapeStatus = 0xF7;
constexpr uint8_t kMetaStatus = 0xFF;
constexpr uint8_t kEndOfTrack = 0x2F;

// Reads the file after its first four bytes. False on a read error.
bool readRest(std::FILE* file, std::vector<uint8_t>& bytes)
{
    uint8_t block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    return std::ferror(file) == 0;
}

// A cursor over the file's bytes that never moves past their end.
class ByteReader
{
public:
    explicit ByteReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_position >= m_bytes.size(); }
    size_t remaining() const { return m_bytes.size() - m_position; }

    bool readByte(uint8_t& value)
    {
        if (atEnd())
            return false;
        value = m_bytes[m_position++];
        return true;
    }

    bool readId(char (&id)[4])
    {
        if (remaining() < 4)
            return false;
        std::memcpy(id, m_bytes.data() + m_position, 4);
        m_position += 4;
        return true;
    }

    bool readBigEndian32(uint32_t& value)
    {
        if (remaining() < 4)
            return false;
        const uint8_t* p = m_bytes.data() + m_position;
        value = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                (static_cast<uint32_t>(p[2]) << 8) | p[3];
        m_position += 4;
        return true;
    }

    // 7 bits per byte, most significant group first; any number of bytes. The value saturates so
    // that a long run of continuation bytes cannot wrap around to a small count.
    bool readVariableLength(uint64_t& value)
    {
        constexpr uint64_t kSaturated = uint64_t(1) << 56;
        value = 0;
        uint8_t byte = 0;
        do
        {
            if (!readByte(byte))
                return false;
            value = value >= kSaturated ? kSaturated : (value << 7) | (byte & 0x7F);
        } while (byte & 0x80);
        return true;
    }

    // Moves forward by count bytes; false, without moving, when fewer remain.
    bool skip(uint64_t count)
    {
        if (count > remaining())
            return false;
        m_position += static_cast<size_t>(count);
        return true;
    }

    // Moves forward by count bytes or to the end, whichever comes first.
    void skipClamped(uint64_t count)
    {
        m_position += static_cast<size_t>(std::min<uint64_t>(count, remaining()));
    }

    const uint8_t* current() const { return m_bytes.data() + m_position; }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_position = 0;
};

enum class TrackResult
{
    EndOfTrack,
    BrokenDeltaTime, // the file ends inside or right before a delta time
    IncompleteEvent, // the file ends inside an event; the event is dropped
};

size_t channelMessageDataBytes(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2; // program change and channel pressure carry one byte
}

// Reads the events of one track up to its end-of-track event, appending each SysEx event.
// Channel messages (with running status) and escape events are skipped by their standard sizes,
// so the SysEx events that follow them are found in step.
TrackResult readTrack(ByteReader& in, std::vector<uint8_t>& out)
{
    uint8_t runningStatus = 0;
    for (;;)
    {
        uint64_t deltaTime = 0;
        if (!in.readVariableLength(deltaTime))
            return TrackResult::BrokenDeltaTime;
        uint8_t status = 0;
        if (!in.readByte(status))
            return TrackResult::IncompleteEvent;

        if (status < 0x80)
        {
            // A data byte where a status belongs continues the last channel message's status;
            // without one it is passed over by itself.
            if (runningStatus != 0 && !in.skip(channelMessageDataBytes(runningStatus) - 1))
                return TrackResult::IncompleteEvent;
            continue;
        }
        if (status < 0xF0)
        {
            runningStatus = status;
            if (!in.skip(channelMessageDataBytes(status)))
                return TrackResult::IncompleteEvent;
            continue;
        }

        runningStatus = 0; // SysEx and meta events cancel running status
        if (status == kSysexStatus)
        {
            uint64_t count = 0;
            if (!in.readVariableLength(count) || count > in.remaining())
                return TrackResult::IncompleteEvent;
            out.push_back(kSysexStatus);
            out.insert(out.end(), in.current(), in.current() + count);
            in.skip(count);
        }
        else if (status == kEscapeStatus)
        {
            uint64_t count = 0;
            if (!in.readVariableLength(count) || !in.skip(count))
                return TrackResult::IncompleteEvent;
        }
        else if (status == kMetaStatus)
        {
            uint8_t type = 0;
            uint64_t length = 0;
            if (!in.readByte(type) || !in.readVariableLength(length) || !in.skip(length))
                return TrackResult::IncompleteEvent;
            if (type == kEndOfTrack)
                return TrackResult::EndOfTrack;
        }
        // Any other status (system common or real-time bytes have no place in a file) is passed
        // over by itself.
    }
}

} // namespace

bool MidiToSysex::readFile(std::vector<uint8_t>& out, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        LOG_LINE("Failed to open file " << path);
        return false;
    }
    char id[4] = {};
    if (std::fread(id, 1, sizeof(id), file) != sizeof(id) || std::memcmp(id, "MThd", 4) != 0)
    {
        std::fclose(file);
        return false;
    }
    std::vector<uint8_t> bytes;
    const bool readOk = readRest(file, bytes);
    std::fclose(file);
    if (!readOk)
    {
        LOG_LINE("Failed to read file " << path);
        return false;
    }

    ByteReader in(bytes);
    uint32_t length = 0;
    if (in.readBigEndian32(length))
        in.skipClamped(length); // the header's content is not needed
    while (in.readId(id))
    {
        if (std::memcmp(id, "MTrk", 4) == 0)
        {
            // The track length is not trusted: tracks end at their end-of-track event.
            if (!in.readBigEndian32(length))
                in.skipClamped(4);
            switch (readTrack(in, out))
            {
            case TrackResult::EndOfTrack:
                break;
            case TrackResult::BrokenDeltaTime:
                LOG_LINE("Failed to read variable length variable");
                return false;
            case TrackResult::IncompleteEvent:
                LOG_LINE("File ends inside an event; the incomplete event is dropped");
                return false;
            }
        }
        else
        {
            if (!in.readBigEndian32(length))
                return true;
            in.skipClamped(length);
        }
    }
    return true;
}

bool loadSysexFile(std::vector<uint8_t>& out, const std::string& path)
{
    out.clear();
    MidiToSysex::readFile(out, path);
    if (!out.empty())
        return true;
    if (Sysex::readFile(out, path) && !out.empty() && out[0] == 0xF0)
        return true;
    out.clear(); // whatever else the file holds is not SysEx data
    return false;
}

} // namespace zulib
