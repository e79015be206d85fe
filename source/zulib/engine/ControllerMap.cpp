/*
 * Keeps a one-to-one table from MIDI controller numbers to parameter numbers and turns it into,
 * and back from, one SysEx record. bind keeps the table one-to-one by first forgetting the
 * parameter's old controller and then overwriting the controller's slot; reserved and out-of-range
 * controllers are refused. appendControllerRecord writes the pairs in controller order with a
 * checksum. readControllerRecord checks framing, data bytes, format, length, checksum and every
 * pair before it replaces the caller's map.
 */
#include "zulib/engine/ControllerMap.h"

#include <algorithm>
#include <bitset>

namespace zulib
{
namespace
{

// The record: F0 7D 'O' 'R' 'V', kind 01 (learned controllers), format 01, count n, n pairs of
// (controller, parameter), a checksum of kind through the last pair (sum modulo 128), F7.
constexpr uint8_t kHeader[] = {0xF0, 0x7D, 'O', 'R', 'V', 0x01};
constexpr uint8_t kFormat = 0x01;
constexpr size_t kHeaderSize = sizeof kHeader;
// A record with no pairs is ten bytes long; each pair adds two.
constexpr size_t kFixedSize = kHeaderSize + 4; // format, count, checksum, F7
constexpr uint8_t kEnd = 0xF7;

// Bank select (0, 32), modulation (1), data entry (6, 38), volume (7), pan (10), sustain (64),
// the registered-parameter numbers (100, 101) and the channel mode messages (120..127).
std::bitset<kControllerCount> reservedControllers()
{
    std::bitset<kControllerCount> reserved;
    for (int controller : {0, 1, 6, 7, 10, 32, 38, 64, 100, 101})
        reserved.set(static_cast<size_t>(controller));
    for (int controller = 120; controller < kControllerCount; ++controller)
        reserved.set(static_cast<size_t>(controller));
    return reserved;
}
// Built once when the program's statics are initialised, so each lookup is one bit test.
const std::bitset<kControllerCount> kReserved = reservedControllers();

uint8_t checksum(const uint8_t* first, const uint8_t* last)
{
    unsigned sum = 0;
    for (const uint8_t* byte = first; byte != last; ++byte)
        sum += *byte;
    // Only the low seven bits are kept, so the checksum is itself a data byte: a sum of 28 stays
    // 28, while 130 gives 2.
    return static_cast<uint8_t>(sum & 0x7F);
}

} // namespace

bool isReservedController(int controller)
{
    // Numbers outside 0..127 count as reserved, so bind and the reader both refuse them through
    // this one test.
    return controller < 0 || controller >= kControllerCount ||
           kReserved.test(static_cast<size_t>(controller));
}

int ControllerMap::controllerOf(int parameter) const
{
    if (parameter < 0 || parameter >= kParameterCount)
        return kNone;
    // A linear search of all 128 slots; the one-to-one rule makes the first match the only one.
    const auto found = std::find(parameters.begin(), parameters.end(), static_cast<int8_t>(parameter));
    return found == parameters.end() ? kNone : static_cast<int>(found - parameters.begin());
}

bool ControllerMap::bind(int controller, int parameter)
{
    if (isReservedController(controller) || parameter < 0 || parameter >= kParameterCount)
        return false;
    // Forgetting first frees the parameter from its old controller, and the assignment then drops
    // whatever the controller drove, so the table stays one-to-one either way.
    forget(parameter);
    parameters[static_cast<size_t>(controller)] = static_cast<int8_t>(parameter);
    return true;
}

bool ControllerMap::forget(int parameter)
{
    const int controller = controllerOf(parameter);
    if (controller == kNone)
        return false;
    parameters[static_cast<size_t>(controller)] = kNone;
    return true;
}

size_t ControllerMap::count() const
{
    return static_cast<size_t>(std::count_if(parameters.begin(), parameters.end(),
                                             [](int8_t parameter) { return parameter != kNone; }));
}

void appendControllerRecord(const ControllerMap& map, std::vector<uint8_t>& out)
{
    if (map.empty())
        return;
    const size_t start = out.size();
    out.insert(out.end(), std::begin(kHeader), std::end(kHeader));
    out.push_back(kFormat);
    // Each parameter has at most one controller, so the count is at most kParameterCount, which
    // the header's assertion keeps within a data byte.
    out.push_back(static_cast<uint8_t>(map.count()));
    for (int controller = 0; controller < kControllerCount; ++controller)
    {
        const int parameter = map.parameterOf(controller);
        if (parameter == ControllerMap::kNone)
            continue;
        out.push_back(static_cast<uint8_t>(controller));
        out.push_back(static_cast<uint8_t>(parameter));
    }
    // From the kind byte on.
    out.push_back(checksum(out.data() + start + kHeaderSize - 1, out.data() + out.size()));
    out.push_back(kEnd);
}

bool beginsControllerRecord(const uint8_t* bytes, size_t size)
{
    return size >= kHeaderSize && std::equal(std::begin(kHeader), std::end(kHeader), bytes);
}

ControllerRecordStatus readControllerRecord(const uint8_t* message, size_t size, ControllerMap& map,
                                            std::string& reason)
{
    if (!beginsControllerRecord(message, size))
        return ControllerRecordStatus::NotARecord;
    auto damaged = [&reason](std::string why)
    {
        reason = std::move(why);
        return ControllerRecordStatus::Damaged;
    };
    if (size < kFixedSize || message[size - 1] != kEnd)
        return damaged("the record is cut short");
    // Every byte between F0 and F7 must be below 0x80, as SysEx data must be; this also keeps the
    // count, pair and checksum bytes in 0..127.
    if (std::any_of(message + 1, message + size - 1, [](uint8_t byte) { return byte > 0x7F; }))
        return damaged("the record holds a byte that is not data");
    if (message[kHeaderSize] != kFormat)
        return damaged("the record's format " + std::to_string(message[kHeaderSize]) + " is unknown");
    const size_t count = message[kHeaderSize + 1];
    // The length must match the count exactly, so trailing or missing pairs are refused; the
    // number of pairs actually held is reported from the length.
    if (size != kFixedSize + 2 * count)
        return damaged("the record announces " + std::to_string(count) + " controllers but holds " +
                       std::to_string((size - std::min(size, kFixedSize)) / 2));
    // The sum covers the kind byte through the last pair and stops before the checksum byte
    // itself.
    if (checksum(message + kHeaderSize - 1, message + size - 2) != message[size - 2])
        return damaged("the record's checksum does not match");

    // Pairs are bound into a local map, so a bad pair leaves the caller's map as it was; a record
    // with no pairs reads as an empty map.
    ControllerMap read;
    const uint8_t* pair = message + kHeaderSize + 2;
    for (size_t i = 0; i < count; ++i, pair += 2)
    {
        const int controller = pair[0];
        const int parameter = pair[1];
        if (isReservedController(controller))
            return damaged("controller " + std::to_string(controller) + " is reserved");
        if (parameter >= kParameterCount)
            return damaged("parameter " + std::to_string(parameter) + " does not exist");
        // Duplicates are refused here because bind would otherwise quietly move the binding and
        // read a different map than the one written.
        if (read.parameterOf(controller) != ControllerMap::kNone ||
            read.controllerOf(parameter) != ControllerMap::kNone)
            return damaged("controller " + std::to_string(controller) + " or parameter " +
                           std::to_string(parameter) + " appears twice");
        read.bind(controller, parameter);
    }
    map = read;
    return ControllerRecordStatus::Read;
}

} // namespace zulib
