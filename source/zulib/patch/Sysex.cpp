/*
 * Parses and builds the instrument's SysEx messages. read scans a buffer for each F0..F7 span and
 * hands it to readSysex. readSysex checks the header and, by function byte, appends to the
 * object's lists (singles, multis, requests, parameter changes) or sets location, channel and the
 * machine-ID flag. Results add up across calls until clear empties them. writeSingles goes the
 * other way: it fills the header for one or 32 singles and encodes each block with writeSingle.
 */
#include "zulib/patch/Sysex.h"

#include "base/log.h"

#include <cstdio>

namespace zulib
{

namespace
{

constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;
constexpr uint8_t kManufacturerId = 0x40;
constexpr uint8_t kSynthesizerGroup = 0x00;
constexpr uint8_t kMachineId = 0x03;

constexpr uint8_t kOneBlockRequest = 0x00;
constexpr uint8_t kParameterChange = 0x10;
constexpr uint8_t kSingleBlockDump = 0x20;
constexpr uint8_t kAllBlockDump = 0x21;
constexpr uint8_t kMachineIdRequest = 0x60;

constexpr uint8_t kAllSinglesLow = 0x00;  // singles 0..31
constexpr uint8_t kAllSinglesHigh = 0x20; // singles 32..63
constexpr uint8_t kAllMultis = 0x40;

// Bytes a message must hold before the reader may look at them: channel and function; the
// whole header; a parameter change's value byte and end.
constexpr size_t kFunctionHeaderSize = 4;
constexpr size_t kHeaderSize = 8;
constexpr size_t kParameterChangeSize = 10;

constexpr size_t kBlocksPerAllDump = 32;

// Reads the blocks that fit entirely in the message; true unless a block fails to decode.
template <typename Record, size_t BlockSize, bool (*Decode)(Record&, const uint8_t*)>
bool readBlocks(std::vector<Record>& into, const uint8_t* message, size_t length)
{
    // Only whole blocks after the 8-byte header are read, so F7 and any partial tail are skipped.
    // For example, a one-single dump of 97 bytes reads k=0 (8 + 88 = 96 <= 97) and stops at k=1
    // (184 > 97).
    for (size_t k = 0; kHeaderSize + BlockSize * (k + 1) <= length; ++k)
    {
        Record record{};
        // A block that fails stops the read, but records decoded before it stay appended to into.
        if (!Decode(record, message + kHeaderSize + BlockSize * k))
            return false;
        into.push_back(record);
    }
    return true;
}

bool isExtern(StorageLocation location)
{
    return location == StorageLocation::E || location == StorageLocation::e;
}

bool isUpperHalf(StorageLocation location)
{
    return location == StorageLocation::i || location == StorageLocation::e;
}

} // namespace

void Sysex::clear()
{
    singles.clear();
    multis.clear();
    singleRequests.clear();
    multiRequests.clear();
    location = 0;
    parameterChanges.clear();
    channel = 0;
    machineIdRequested = false;
}

bool Sysex::read(const std::vector<uint8_t>& buffer, uint8_t channelFilter)
{
    return read(buffer.data(), buffer.size(), channelFilter);
}

bool Sysex::read(const uint8_t* data, size_t size, uint8_t channelFilter)
{
    bool anyRead = false;
    size_t i = 0;
    while (i < size)
    {
        if (data[i] != kSysexStart)
        {
            ++i;
            continue;
        }
        // The span runs from this F0 to the first F7 after it, with both ends included. A second
        // F0 before that F7 therefore lies inside the message and is not scanned as a start.
        size_t end = i + 1;
        while (end < size && data[end] != kSysexEnd)
            ++end;
        if (end == size)
            break; // no closing F7 after this F0, and so none after any later F0 either
        // A rejected message does not stop the scan; the result is true if any message was
        // accepted.
        if (readSysex(data + i, end - i + 1, channelFilter))
            anyRead = true;
        i = end + 1;
    }
    return anyRead;
}

bool Sysex::readSysex(const uint8_t* message, size_t length, uint8_t channelFilter)
{
    // This check covers the four bytes (indexes 0..3) read before the full header length is
    // checked.
    if (length < kFunctionHeaderSize)
    {
        LOG_LINE("Sysex message too short, needs at least " << kFunctionHeaderSize << " bytes but got "
                                                            << length);
        return false;
    }
    if (message[0] != kSysexStart)
    {
        LOG_LINE("Not a sysex message");
        return false;
    }
    if (message[1] != kManufacturerId)
    {
        LOG_LINE("Sysex from wrong manufacturer");
        return false;
    }
    const uint8_t messageChannel = message[2];
    if (messageChannel >= 16)
    {
        LOG_LINE("Invalid channel number " << int{messageChannel} << ", expected 0-15");
        return false;
    }
    // AnyChannel (255), like any filter of 16 or more, skips this test.
    if (channelFilter < 16 && channelFilter != messageChannel)
    {
        LOG_LINE("Skipping read, expected channel " << int{channelFilter} << " but sysex has "
                                                    << int{messageChannel});
        return false;
    }
    // The channel is recorded before the function is checked, so a message rejected later still
    // changes it.
    channel = messageChannel;

    const uint8_t function = message[3];
    // A machine-ID request needs only four bytes, and it is accepted before the group and machine
    // ID are checked.
    if (function == kMachineIdRequest)
    {
        machineIdRequested = true;
        return true;
    }

    if (length < kHeaderSize)
    {
        LOG_LINE("Sysex message too short, needs at least " << kHeaderSize << " bytes but got " << length);
        return false;
    }
    if (message[4] != kSynthesizerGroup)
    {
        LOG_LINE("Expected group to be 0x00 (Synthesizer group) but got " << int{message[4]});
        return false;
    }
    if (message[5] != kMachineId)
    {
        LOG_LINE("Expected machine ID to be 0x03 but got " << int{message[5]});
        return false;
    }

    const uint8_t sub1 = message[6];
    const uint8_t sub2 = message[7];
    switch (function)
    {
    case kOneBlockRequest:
        // A sub2 below 64 is taken as a single number, with 64 per sub1, so sub1=1, sub2=5 gives
        // 69. Otherwise sub2 stays as it is and 32 per sub1 is added, so sub1=1, sub2=70 gives
        // 102.
        if (sub2 < 64)
            singleRequests.push_back(sub2 + 64u * sub1);
        else
            multiRequests.push_back(sub2 + 32u * sub1);
        return true;

    case kParameterChange:
        if (length < kParameterChangeSize)
        {
            LOG_LINE("Sysex message too short, needs at least " << kParameterChangeSize << " bytes but got "
                                                                << length);
            return false;
        }
        // Data bytes carry only 7 bits, so bit 0 of sub2 supplies the value's top bit, and bits
        // 1..2 of sub2 give the source. For example, sub2=0x05 with message[8]=0x10 gives source 2
        // and value 0x90.
        parameterChanges.push_back({sub1, static_cast<uint8_t>((sub2 >> 1) & 3),
                                    static_cast<uint8_t>((message[8] & 0x7F) | (sub2 & 1) << 7)});
        return true;

    case kSingleBlockDump:
    case kAllBlockDump:
        if (sub1 > 1)
        {
            LOG_LINE("Expected subcommand 1 to be 0=intern or 1=extern but got " << int{sub1});
            return false;
        }
        // sub1 adds 64 to location. In an all dump, extern upper-half singles (sub2 0x20) give 96;
        // in a single dump, sub2 is the single's number.
        location = sub2 + 64 * sub1;
        // A single-block dump is always decoded as singles, whatever its sub2.
        if (function == kSingleBlockDump || sub2 == kAllSinglesLow || sub2 == kAllSinglesHigh)
            return readBlocks<Single, SingleBlockSize, readSingle>(singles, message, length);
        if (sub2 == kAllMultis)
            return readBlocks<Multi, MultiBlockSize, readMulti>(multis, message, length);
        // An all dump whose sub2 is not 0x00, 0x20 or 0x40 leaves location already changed.
        LOG_LINE("Invalid subcommand 2, needs to be 00h, 20h or 40h but got " << int{sub2});
        return false;

    default:
        LOG_LINE(
            "Invalid function, expected all block data dump (21h) or single block data dump (20h) but got "
            << int{function});
        return false;
    }
}

bool Sysex::readFile(std::vector<uint8_t>& out, const std::string& path)
{
    // out is replaced only after the whole file has been read without error.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
    {
        LOG_LINE("Failed to open file " << path);
        return false;
    }
    std::vector<uint8_t> content;
    uint8_t chunk[4096];
    size_t got = 0;
    // The loop reads 4096-byte chunks until fread returns nothing; ferror then tells an error
    // apart from end of file.
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        content.insert(content.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        LOG_LINE("Failed to read file " << path);
        return false;
    }
    out = std::move(content);
    return true;
}

bool Sysex::writeSingles(std::vector<uint8_t>& out, std::span<const Single> singles, uint8_t channel,
                         StorageLocation location, int number)
{
    const size_t count = singles.size();
    if (count > kBlocksPerAllDump)
    {
        LOG_LINE("Too many singles for one command");
        return false;
    }
    // Only a one-single dump or a full 32-single half can be sent, since those are the only block
    // counts the functions carry.
    if (count != 1 && count != kBlocksPerAllDump)
    {
        LOG_LINE("Either decide to store 32 presets or 1 preset");
        return false;
    }

    // The header takes 8 bytes and F7 one more: 97 bytes for one single, 2825 for 32.
    out.assign(SingleBlockSize * count + 9, 0);
    out[0] = kSysexStart;
    out[1] = kManufacturerId;
    out[2] = channel;
    out[3] = count == 1 ? kSingleBlockDump : kAllBlockDump;
    out[4] = kSynthesizerGroup;
    out[5] = kMachineId;
    // The first subcommand is 1 for the card locations E and e.
    out[6] = isExtern(location) ? 1 : 0;

    if (count == 1)
    {
        // A negative number would be written as a byte above 0x7F: refuse it like any other
        // number the message cannot carry.
        if (number < 0 || number >= 64)
        {
            LOG_LINE("Preset number needs to be within range 0-63");
            return false;
        }
        // The location must match the half the number lies in.
        if (!verifySingleNumberAgainstStorageLocation(location, number))
            return false;
        out[7] = static_cast<uint8_t>(number);
    }
    else
    {
        // In an all dump, the second subcommand picks the half: 0x20 for i and e.
        out[7] = isUpperHalf(location) ? kAllSinglesHigh : kAllSinglesLow;
    }

    for (size_t k = 0; k < count; ++k)
        writeSingle(out.data() + kHeaderSize + SingleBlockSize * k, singles[k]);
    // The last byte, just past the final block, takes the F7.
    out.back() = kSysexEnd;
    return true;
}

bool Sysex::writeSingles(std::vector<uint8_t>& out, const Single& single, uint8_t channel,
                         StorageLocation location, int number)
{
    return writeSingles(out, std::span<const Single>(&single, 1), channel, location, number);
}

bool verifySingleNumberAgainstStorageLocation(StorageLocation location, int number)
{
    if (number < 32)
    {
        if (location != StorageLocation::I && location != StorageLocation::E)
        {
            LOG_LINE("If single number is < 32, storage location needs to be I or E");
            return false;
        }
        return true;
    }
    if (location != StorageLocation::i && location != StorageLocation::e)
    {
        LOG_LINE("If single number is >= 32, storage location needs to be i or e");
        return false;
    }
    return true;
}

} // namespace zulib
