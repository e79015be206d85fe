#pragma once
// Where orvo keeps its state between runs ($XDG_CONFIG_HOME/orvo/state.bin, else
// ~/.config/orvo/state.bin) and how it is read, written safely and set aside when damaged.

#include <cstdint>
#include <string>
#include <vector>

namespace orvo
{

// Empty when neither XDG_CONFIG_HOME nor HOME names a place.
std::string stateFilePath();

enum class StateRead
{
    Missing, // no file yet: a first start
    Read,
    Failed, // exists but cannot be read; error says why
};
StateRead readStateFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes a temporary file beside path, flushes it to the disk and renames it over path, so a
// crash or a full disk leaves the previous state whole. Creates the folder when missing.
bool writeStateFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Creates the folder that is to hold path, and the folders above it, when missing.
bool makeFoldersFor(const std::string& path, std::string& error);

// Renames a damaged file to path + ".damaged-<UTC date and time>"; the new name, or empty.
std::string setStateFileAside(const std::string& path, std::string& error);

} // namespace orvo
