#pragma once
// The MIDI controllers a player has taught the instance: each controller number drives at most one
// parameter and each parameter follows at most one controller. The controllers the engine answers
// itself (bank select, modulation, data entry and the registered-parameter numbers, volume, pan,
// sustain and the channel mode messages) are reserved and never learned. The chunk keeps the map
// as a record framed as a SysEx message of the non-commercial manufacturer id, which readers that
// do not know it pass over as a message from another manufacturer.

#include "zulib/patch/Parameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zulib
{

constexpr int kControllerCount = 128;

// True for every controller the engine answers itself.
bool isReservedController(int controller);

struct ControllerMap
{
    static constexpr int8_t kNone = -1;

    // Per controller number: the parameter it drives, or kNone.
    std::array<int8_t, kControllerCount> parameters = emptyTable();

    // The parameter controller drives, or -1.
    int parameterOf(int controller) const
    {
        return controller >= 0 && controller < kControllerCount ? parameters[static_cast<size_t>(controller)]
                                                                : kNone;
    }
    // The controller that drives parameter, or -1.
    int controllerOf(int parameter) const;
    // Binds controller to parameter: the controller leaves any parameter it drove and the
    // parameter any controller that drove it. False, and no change, for a reserved controller or
    // a number outside the ranges.
    bool bind(int controller, int parameter);
    // Unbinds the parameter's controller; false when it had none.
    bool forget(int parameter);
    bool empty() const { return count() == 0; }
    size_t count() const;
    bool operator==(const ControllerMap&) const = default;

private:
    static std::array<int8_t, kControllerCount> emptyTable()
    {
        std::array<int8_t, kControllerCount> table{};
        table.fill(kNone);
        return table;
    }
};
static_assert(kParameterCount <= 127, "parameter numbers are stored as data bytes");

enum class ControllerRecordStatus : uint8_t
{
    NotARecord, // another message: not the map's record
    Read,
    Damaged,
};

// Appends the record of the map (nothing for an empty map).
void appendControllerRecord(const ControllerMap& map, std::vector<uint8_t>& out);

// Reads one whole F0..F7 message. A record of the map reads into map only when it is whole and
// sound; otherwise it is Damaged, map is untouched and reason says why.
ControllerRecordStatus readControllerRecord(const uint8_t* message, size_t size, ControllerMap& map,
                                            std::string& reason);

// The bytes a record begins with, so a cut-off record can be told from other data.
bool beginsControllerRecord(const uint8_t* bytes, size_t size);

} // namespace zulib
