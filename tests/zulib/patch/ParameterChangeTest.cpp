/*
 * Tests the parameter-change path that edits a Single one field at a time. applyParameterChange
 * checks the number, the source and the value range before storing, getParameterChangeValue reads
 * back the byte sent for a number and source, and parameterChangeNumber maps registry indices to
 * numbers. The kNumbers table drives both the range checks and the index mapping, and every
 * refusal must leave the Single untouched with one log line.
 */
#include "zulib/patch/Sysex.h"

#include "LogCapture.h"
#include "PatchTestData.h"

#include <gtest/gtest.h>

#include <cstring>

#include <optional>
#include <string>

using patchtest::sampleSingle;
using zulib::ParameterChange;
using zulib::Single;

namespace
{

// Every number with a field, the highest value a received change may store, whether the
// value is stored as a switch, and the registry index of its first (S1) parameter.
struct NumberCase
{
    uint8_t number;
    // 255 marks a number that takes any byte; a smaller value is the highest accepted, and one
    // above it must be refused.
    int maxAccepted;
    bool isSwitch;
    // Per-source numbers cover the four consecutive indices starting here, S1 to S4; numbers 28
    // and 29 share index 35.
    int index;
};
// Name numbers 5 to 12 have no entry; NumbersOfRegistryIndices checks that number n maps to name
// index n - 4 across the whole range 4 to 13.
const NumberCase kNumbers[] = {
    {3, 255, false, 10},  {4, 255, false, 0},   {13, 255, false, 9},  {14, 255, true, 12},
    {15, 255, false, 16}, {16, 255, false, 19}, {17, 3, false, 20},   {18, 255, false, 17},
    {19, 1, false, 22},   {20, 255, false, 23}, {21, 255, false, 24}, {22, 255, false, 25},
    {23, 255, false, 26}, {24, 255, false, 15}, {25, 255, false, 18}, {26, 4, false, 21},
    {27, 2, false, 11},   {28, 255, false, 35}, {29, 255, false, 35}, {30, 255, false, 31},
    {31, 255, true, 43},  {32, 255, true, 47},  {33, 255, true, 51},  {34, 255, false, 103},
    {35, 255, false, 39}, {36, 2, false, 13},   {37, 2, false, 14},   {41, 255, false, 59},
    {42, 255, false, 63}, {43, 255, false, 67}, {44, 255, false, 71}, {45, 255, false, 75},
    {46, 255, false, 79}, {47, 7, false, 55},   {48, 255, false, 83}, {49, 255, false, 87},
    {50, 255, false, 91}, {51, 255, false, 95}, {52, 255, false, 99},
};

// Per-source numbers are 28 to 35 and 41 to 52; every other number is common to the whole single.
bool isPerSource(uint8_t number)
{
    return (number >= 28 && number <= 35) || (number >= 41 && number <= 52);
}

} // namespace

TEST(ParameterChange, AcceptedRangesAndStoredValues)
{
    for (const NumberCase& c : kNumbers)
    {
        // All four sources are tried even for common numbers, which must ignore the source.
        for (uint8_t source = 0; source < 4; ++source)
        {
            Single single; // zero-filled, so every accepted non-zero value shows
            // A whole name, so a name character read back is one inside the name.
            std::memset(single.name, 'A', zulib::SingleNameLength);
            const Single before = single;
            // 200 for numbers that take any byte, otherwise the highest accepted value, for
            // example 4 for number 26.
            const uint8_t value = static_cast<uint8_t>(c.maxAccepted == 255 ? 200 : c.maxAccepted);
            ASSERT_TRUE(zulib::applyParameterChange(single, {c.number, source, value})) << int{c.number};
            EXPECT_NE(single, before) << int{c.number} << " did not change the single";
            // Numbers 36 and 37 are accepted but have no value to send, so reading back yields
            // nullopt.
            if (c.number == 36 || c.number == 37)
            {
                EXPECT_EQ(zulib::getParameterChangeValue(single, c.number, source), std::nullopt);
                continue;
            }
            // Switch numbers store any non-zero value as 1, so 200 reads back as 1.
            const uint8_t expected = c.isSwitch ? 1 : value;
            EXPECT_EQ(zulib::getParameterChangeValue(single, c.number, source), expected) << int{c.number};

            // Common numbers ignore the source; per-source numbers touch only their own source.
            for (int other = 0; other < 4; ++other)
            {
                if (!isPerSource(c.number) || other != source)
                {
                    EXPECT_EQ(single.sources[other], before.sources[other]) << int{c.number};
                }
            }
            if (c.maxAccepted == 255)
                continue;
            // One above the limit: for number 17, value 4 must log "Invalid value 4 for parameter
            // number 17, valid is 0-3" and leave the Single as it was.
            Single refused = before;
            testsupport::LogCapture capture;
            EXPECT_FALSE(zulib::applyParameterChange(
                refused, {c.number, source, static_cast<uint8_t>(c.maxAccepted + 1)}));
            EXPECT_EQ(refused, before) << int{c.number};
            ASSERT_EQ(capture.lines().size(), 1u);
            EXPECT_EQ(capture.message(0), "Invalid value " + std::to_string(c.maxAccepted + 1) +
                                              " for parameter number " + std::to_string(c.number) +
                                              ", valid is 0-" + std::to_string(c.maxAccepted));
        }
    }
}

TEST(ParameterChange, SwitchesStoreNonZeroAsOn)
{
    Single single = sampleSingle();
    single.source2or4 = 0;
    // Number 14 is a switch: 77 is stored as 1, and 0 turns it off again.
    ASSERT_TRUE(zulib::applyParameterChange(single, {14, 0, 77}));
    EXPECT_EQ(single.source2or4, 1);
    ASSERT_TRUE(zulib::applyParameterChange(single, {14, 0, 0}));
    EXPECT_EQ(single.source2or4, 0);
    // 0x80 is non-zero, so it sets key tracking on source 3.
    ASSERT_TRUE(zulib::applyParameterChange(single, {31, 2, 0x80}));
    EXPECT_TRUE(single.sources[2].keyTrack);
    ASSERT_TRUE(zulib::applyParameterChange(single, {33, 1, 0}));
    EXPECT_FALSE(single.sources[1].pressureToFreq);
    // Coarse is received under 29 as well as 28 and is stored unchanged.
    ASSERT_TRUE(zulib::applyParameterChange(single, {29, 3, 61}));
    EXPECT_EQ(single.sources[3].coarse, 61);
    // Number 8 writes name character 4, since number n addresses name index n - 4.
    ASSERT_TRUE(zulib::applyParameterChange(single, {8, 0, 'Z'}));
    EXPECT_EQ(single.name[4], 'Z');
}

TEST(ParameterChange, NumbersWithoutAnEntryAndBadSourcesAreRefused)
{
    struct Case
    {
        ParameterChange change;
        std::string log;
    };
    // Numbers below the table (0, 2), in its gaps (38, 40) and above it (53, 127) are unknown;
    // source 4 is refused only because 35 is a per-source number. Each case must leave the sample
    // unchanged, log once, and also read back as nullopt.
    const Case cases[] = {
        {{0, 0, 1}, "Unknown parameter number 0"},
        {{2, 0, 1}, "Unknown parameter number 2"},
        {{38, 0, 1}, "Unknown parameter number 38"},
        {{40, 1, 1}, "Unknown parameter number 40"},
        {{53, 0, 1}, "Unknown parameter number 53"},
        {{127, 0, 1}, "Unknown parameter number 127"},
        {{35, 4, 1}, "Invalid source 4 for parameter number 35"},
    };
    for (const Case& c : cases)
    {
        Single single = sampleSingle(2);
        const Single before = single;
        testsupport::LogCapture capture;
        EXPECT_FALSE(zulib::applyParameterChange(single, c.change)) << c.log;
        EXPECT_EQ(single, before) << c.log;
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.function(0), "zulib::applyParameterChange");
        EXPECT_EQ(capture.message(0), c.log);
        EXPECT_EQ(zulib::getParameterChangeValue(before, c.change.number, c.change.source), std::nullopt);
    }
    // A common number ignores the source entirely.
    Single single = sampleSingle(2);
    // Source 9 would be refused for a per-source number but is ignored by common number 3.
    EXPECT_TRUE(zulib::applyParameterChange(single, {3, 9, 42}));
    EXPECT_EQ(single.volume, 42);
}

TEST(ParameterChange, NumbersOfRegistryIndices)
{
    for (const NumberCase& c : kNumbers)
    {
        if (c.number == 29)
            continue; // received only; Coarse is sent as 28
        // Per-source numbers cover four indices, common numbers one.
        const int count = isPerSource(c.number) ? 4 : 1;
        for (int s = 0; s < count; ++s)
            EXPECT_EQ(zulib::parameterChangeNumber(c.index + s), c.number) << c.index + s;
    }
    // Name characters: registry indices 0 to 9 map to numbers 4 to 13.
    for (int index = 4; index <= 13; ++index)
        EXPECT_EQ(zulib::parameterChangeNumber(index - 4), index);
    // The mute indices 27 to 30, the mix indices 107 and 108, and indices outside the registry
    // have no number.
    for (int index : {-1, 27, 28, 29, 30, 107, 108, 109, 1000})
        EXPECT_EQ(zulib::parameterChangeNumber(index), std::nullopt) << index;
}

TEST(ParameterChange, SentValueIsTheStoredField)
{
    // The sent value is the raw stored field, so a fine value stored as 60 is sent as 60, not as
    // the registry's signed value.
    Single single = sampleSingle(4);
    single.sources[1].wave = 200;
    single.sources[3].fine = 60;
    single.volume = 99;
    EXPECT_EQ(zulib::getParameterChangeValue(single, 35, 1), 200);
    EXPECT_EQ(zulib::getParameterChangeValue(single, 30, 3), 60);
    EXPECT_EQ(zulib::getParameterChangeValue(single, 3, 0), 99);
    EXPECT_EQ(zulib::getParameterChangeValue(single, 28, 2), single.sources[2].coarse);
}
