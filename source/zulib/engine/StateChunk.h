#pragma once
// Reading the engine's state chunk, the one a host keeps with a project. The header (version,
// MIDI settings, parameter values, the listener's blob, the current single) must be whole and
// sound, or nothing of the chunk is used. The bank follows as 24 all-singles dumps of 32 singles
// each, every dump at its own position; a dump that reads back whole gives its 32 positions, a
// damaged or missing one gives none, so a damaged dump never moves the singles of another. Whatever follows
// the 24th dump belongs to other parts of the state and is not read here.

#include "zulib/engine/Engine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zulib
{

constexpr int32_t kStateVersion = 2; // the version saveState writes

enum class GroupStatus : uint8_t
{
    Read,
    Damaged, // the dump is there but does not read back whole
    Missing, // the chunk ends before the dump
};

// Everything a chunk holds, read and checked before any of it is applied.
struct StateChunk
{
    MidiSettings midiSettings; // fields a shorter settings block lacks keep what was passed in
    std::vector<float> values;
    std::vector<uint8_t> blob;
    int32_t currentSingle = 0; // 0 .. kBankSize - 1
    size_t bankStart = 0;      // where the first dump begins in the chunk
    size_t bankEnd = 0;        // where the 24th dump ends (it may lie beyond a short chunk)
    // kBankSize singles; a group's 32 entries are meaningful only where it was read.
    std::vector<Single> singles;
    std::array<GroupStatus, kBankGroupCount> groups{};
    std::string refusal; // why the chunk was refused, for the caller's log line
};

// Reads chunk into state, whose midiSettings hold the values to keep for fields the chunk lacks.
// False, with the reason in state.refusal, when the header is damaged or no group can be read.
// Logs nothing itself, so the caller decides where and when its lines are written.
bool readStateChunk(const std::vector<uint8_t>& chunk, StateChunk& state);

} // namespace zulib
