#pragma once
// The twelve factory banks as patch lists, in bank order.

#include "PatchDsl.h"

#include <vector>

namespace banks
{

constexpr int kBankCount = 12;
constexpr int kSinglesPerBank = 64;

// Bank 0, designed patch by patch.
std::vector<Patch> zuIntBank();

// Banks 1..11, derived from designed archetypes by the variation rules of RomBanks.cpp.
std::vector<Patch> romBank(int bank);

} // namespace banks
