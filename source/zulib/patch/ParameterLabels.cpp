/*
 * Builds the label table that parameterLabels holds, once during static initialization. Name
 * characters 0..9 get numbered labels, and indices 10..26 copy kCommonTexts in order. Indices
 * 27..106 prefix each kSourceTexts entry with its source, and 107 and 108 get the mix labels. The
 * two category lookups read only that table and the fixed category names, so their answers follow
 * whatever buildLabels stored.
 */
#include "zulib/patch/ParameterLabels.h"

#include <algorithm>

namespace zulib
{
namespace
{

constexpr int kFirstCommonIndex = 10;
constexpr int kFirstSourceIndex = 27;
constexpr int kSourceGroupCount = 20;

struct Texts
{
    const char* label;
    const char* shortLabel;
};

// Indices 10..26, in index order.
const Texts kCommonTexts[] = {
    {"Volume", "Volume"},
    {"Poly Mode", "PolyMod"},
    {"Sources 2/4", "Src 2/4"},
    {"AM S1/S2", "AM 1/2"},
    {"AM S3/S4", "AM 3/4"},
    {"Pressure to Freq", "PresFrq"},
    {"Vibrato Depth", "VibDpth"},
    {"Pressure to Vibrato", "PresVib"},
    {"Pitch Bend Range", "BendRng"},
    {"LFO Speed", "LFO Spd"},
    {"LFO Shape", "LFO Shp"},
    {"Key Scaling Curve", "KSCurve"},
    {"Wheel Mode", "WhlMode"},
    {"Auto-Bend Depth", "AB Dpth"},
    {"Auto-Bend Time", "AB Time"},
    {"Auto-Bend Velocity to Depth", "AB VelD"},
    {"Auto-Bend Key Scaling to Time", "AB KS-T"},
};
// Ties the text table to its index range, so a common parameter added without its text fails to
// compile: 27 - 10 = 17 entries.
static_assert(std::size(kCommonTexts) == kFirstSourceIndex - kFirstCommonIndex);

// The twenty source groups of four indices from 27 on; the label and short label follow "S1 " and
// "S1" (and so on).
const Texts kSourceTexts[] = {
    {"Mute", "Mute"},
    {"Fine", "Fine"},
    {"Coarse", "Coars"},
    {"Wave", "Wave"},
    {"Key Track", "KTrk"},
    {"Vibrato/Auto-Bend", "VibAB"},
    {"Pressure to Freq", "PrFrq"},
    {"Velocity Curve", "VCurv"},
    {"Env Level", "EnvLv"},
    {"Env Delay", "EnvDl"},
    {"Env Attack", "EnvAt"},
    {"Env Decay", "EnvDc"},
    {"Env Sustain", "EnvSu"},
    {"Env Release", "EnvRl"},
    {"Velocity to Level", "VelLv"},
    {"Pressure to Level", "PrsLv"},
    {"Key Scaling to Level", "KSLv"},
    {"Velocity to Time", "VelTm"},
    {"Key Scaling to Time", "KSTm"},
    {"Key Scaling to Freq", "KSFrq"},
};
static_assert(std::size(kSourceTexts) == kSourceGroupCount);
// Twenty groups of four from index 27 must end exactly where the single's parameters end: 27 + 4 x
// 20 = 107.
static_assert(kFirstSourceIndex + 4 * kSourceGroupCount == kSingleParameterCount);

const char* const kCategoryNames[kParameterCategoryCount] = {"Common", "S1", "S2", "S3", "S4"};

std::array<ParameterLabel, kParameterCount> buildLabels()
{
    std::array<ParameterLabel, kParameterCount> table;
    for (int i = 0; i < kFirstCommonIndex; ++i)
    {
        const std::string number = std::to_string(i + 1);
        // Name characters are numbered from 1 in the text and belong to category 0: index 2 gives
        // "Name Character 3" and "Name 3".
        table[i] = {"Name Character " + number, "Name " + number, 0};
    }
    for (int i = kFirstCommonIndex; i < kFirstSourceIndex; ++i)
    {
        const Texts& texts = kCommonTexts[i - kFirstCommonIndex];
        table[i] = {texts.label, texts.shortLabel, 0};
    }
    for (int g = 0; g < kSourceGroupCount; ++g)
    {
        for (int s = 0; s < 4; ++s)
        {
            const std::string source = "S" + std::to_string(s + 1);
            // Index = 27 + 4 x group + source, and the category is source + 1. For example, index
            // 64 is g = 9, s = 1, which gives "S2 Env Delay", short label "S2EnvDl" (seven
            // characters) and category 2.
            table[kFirstSourceIndex + 4 * g + s] = {source + " " + kSourceTexts[g].label,
                                                    source + kSourceTexts[g].shortLabel, s + 1};
        }
    }
    // The two mix controls sit past the single's 107 parameters and count in the common category.
    table[107] = {"Mix S1/S2", "Mix 1/2", 0};
    table[108] = {"Mix S3/S4", "Mix 3/4", 0};
    return table;
}

} // namespace

const std::array<ParameterLabel, kParameterCount> parameterLabels = buildLabels();

const char* parameterCategoryName(int category)
{
    // Any category outside 0..4, negative included, gets an empty string rather than an
    // out-of-range read.
    return category >= 0 && category < kParameterCategoryCount ? kCategoryNames[category] : "";
}

int parameterCategorySize(int category)
{
    // Counts table entries rather than working from the layout. Category 0 holds 10 name
    // characters, 17 common and 2 mix entries, 29 in all. Each source holds 20, and any other
    // number gives 0.
    return static_cast<int>(std::count_if(parameterLabels.begin(), parameterLabels.end(),
                                          [category](const ParameterLabel& entry)
                                          { return entry.category == category; }));
}

} // namespace zulib
