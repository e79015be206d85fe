#pragma once
// What a host shows for each of the 109 parameters beside its short VST name: the full label as a
// player reads it ("S1 Env Level"), a short label of at most seven characters for narrow lanes, and
// the section it belongs to (the common section, or one of the four sources). Labels and short
// labels are each unique. Constant tables, built once.

#include "zulib/patch/Parameters.h"

#include <array>
#include <cstddef>
#include <string>

namespace zulib
{

constexpr size_t kMaxShortLabelLength = 7;

// Category 0 is the common section (with the name and the two mix controls), 1..4 are S1..S4.
constexpr int kParameterCategoryCount = 5;

struct ParameterLabel
{
    std::string label;
    std::string shortLabel;
    int category = 0;
};

extern const std::array<ParameterLabel, kParameterCount> parameterLabels;

// "Common", "S1" .. "S4"; empty outside 0..4.
const char* parameterCategoryName(int category);
// How many parameters the category holds.
int parameterCategorySize(int category);

} // namespace zulib
