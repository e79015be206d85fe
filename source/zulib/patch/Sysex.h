#pragma once
// The instrument's System Exclusive messages: a reader that collects everything a byte stream
// holds, the dump writer, storage locations and the parameter-change message.

#include "zulib/patch/Single.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zulib
{

// Where a single lives on the instrument: I and i are the internal memory (numbers 0..31 and
// 32..63), E and e the external card. A storage number n (0..127) addresses location n >> 5,
// number n & 63.
enum class StorageLocation : int32_t
{
    I = 0,
    i = 1,
    E = 2,
    e = 3,
};

bool verifySingleNumberAgainstStorageLocation(StorageLocation location, int number);

struct ParameterChange
{
    uint8_t number = 0; // the instrument's parameter number
    uint8_t source = 0; // 0..3
    uint8_t value = 0;  // stored form of the field
};

class Sysex
{
public:
    static constexpr uint8_t AnyChannel = 255;

    std::vector<Single> singles;
    std::vector<Multi> multis;
    std::vector<uint32_t> singleRequests;
    std::vector<uint32_t> multiRequests;
    int32_t location = 0;
    std::vector<ParameterChange> parameterChanges;
    uint8_t channel = 0;
    bool machineIdRequested = false;

    // Empties every list and resets location, channel and the machine-ID flag.
    void clear();

    // Finds every F0..F7 message in the buffer and reads it; true when at least one was read.
    // A channel filter above 15 accepts every channel.
    bool read(const std::vector<uint8_t>& buffer, uint8_t channelFilter);
    bool read(const uint8_t* data, size_t size, uint8_t channelFilter);

    // Reads one message that starts at its F0; length counts F0 and F7.
    bool readSysex(const uint8_t* message, size_t length, uint8_t channelFilter);

    // Replaces the buffer's content with the whole file.
    static bool readFile(std::vector<uint8_t>& out, const std::string& path);

    // Writes one dump message: one single (function 0x20, number 0..63 that fits the location)
    // or 32 singles (function 0x21). False with one log line otherwise.
    // The message replaces out's content in its own storage.
    static bool writeSingles(std::vector<uint8_t>& out, std::span<const Single> singles, uint8_t channel,
                             StorageLocation location, int number);
    static bool writeSingles(std::vector<uint8_t>& out, const Single& single, uint8_t channel,
                             StorageLocation location, int number);
};

// The instrument's parameter number of a registry index, or none (mute flags, mix controls).
std::optional<uint8_t> parameterChangeNumber(int parameterIndex);

// The stored value a parameter-change message carries for this number and source, or none
// (numbers without a field, and the AM numbers 36 and 37, which are never sent).
std::optional<uint8_t> getParameterChangeValue(const Single& single, uint8_t number, uint8_t source);

// Stores a received parameter change into the single; false (nothing changed) for numbers
// without an entry and values outside the accepted range.
bool applyParameterChange(Single& single, const ParameterChange& change);

} // namespace zulib
