#pragma once
// The factory content: twelve SysEx bank images of 64 singles each (768 in all) and the names of
// the banks and of every single's place. The images hold, in this order, a dump of singles 0..31,
// a dump of singles 32..63 and a dump of 32 multis, all on channel 0 in the internal locations.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zulib
{

constexpr size_t FactoryBankCount = 12;
constexpr size_t FactoryBankImageSize = 8091;
constexpr uint32_t FactorySinglesPerBank = 64;

// The images in bank order: their lengths and their bytes.
extern const std::array<size_t, FactoryBankCount> factoryBankImageSizes;
extern const std::array<const uint8_t*, FactoryBankCount> factoryBankImages;

// "Zu Int", then the eleven ROM cards "ROM A1-01" ... "ROM J1-03".
extern const std::array<const char*, FactoryBankCount> factoryBankNames;

// The twelve images back to back, ready for zulib::Sysex::read.
std::vector<uint8_t> factoryBankBytes();

// The name of the bank that holds position p (p / 64). The working bank holds exactly the factory
// content's 768 positions; a position past them reads as the user's own bank.
std::string factoryBankName(uint32_t position);

// The place of position p on the instrument: I or i for the internal bank (positions 0..31 and
// 32..63), E or e for the cards, a group A..D and a number 1..8, for example IA-1 or eD-8.
std::string factoryStorageLocationName(uint32_t position);

} // namespace zulib
