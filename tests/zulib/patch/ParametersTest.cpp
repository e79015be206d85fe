/*
 * Tests the parameter registry and the conversions built on it. Each registry entry pairs an id
 * with a group, a name, a unit and a min, max and default; normalize and denormalize map between
 * 0..1 and that range. ParameterConverter moves integer registry values into and out of a Single's
 * stored fields, whose forms are often offset or clipped, and parameterValueText turns a value
 * into display text. The layout constants, the parameter-change numbers and the converter all
 * address parameters by the same registry index, which the tests cross-check.
 */
#include "zulib/patch/Parameters.h"
#include "zulib/patch/Sysex.h"
#include "zulib/waves/Waveforms.h"

#include "LogCapture.h"
#include "PatchTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

using zulib::ParameterConverter;
using zulib::parameterDescriptions;
using zulib::parameterIds;
using zulib::Single;

namespace
{

// Reads a registry value through the converter; a refusal fails the calling test and yields 0.
int valueOf(int index, const Single& single)
{
    int value = 0;
    EXPECT_TRUE(ParameterConverter::getValue(value, index, single)) << index;
    return value;
}

// A value inside the parameter's range that differs from v.
int otherValue(int index, int v)
{
    // Steps up by one, or wraps to the minimum at the top: for LFO shape (0 to 3), 1 gives 2 and 3
    // gives 0.
    const auto& d = parameterDescriptions[index];
    return v + 1 <= static_cast<int>(d.max) ? v + 1 : static_cast<int>(d.min);
}

} // namespace

TEST(ParameterRegistry, EntriesOfTheRegistry)
{
    struct Case
    {
        int index;
        const char* id;
        const char* group;
        const char* name;
        int unit;
        float min, max, defaultValue;
    };
    // A sample across the layout: ten name characters, common, LFO and auto-bend entries, source
    // entries interleaved S1 to S4, and the two mix entries at the end.
    const Case cases[] = {
        {0, "Param_Name01", "Name", "01", zulib::Character, 32, 127, 32},
        {9, "Param_Name10", "Name", "10", zulib::Character, 32, 127, 32},
        {10, "Param_Volume", "Common", "Volume", zulib::Decibel, 1, 100, 100},
        {11, "Param_PolyMode", "Common", "Poly Mode", zulib::Integer, 0, 2, 0},
        {12, "Param_Source2or4", "Common", "Sources 2/4", zulib::Integer, 0, 1, 1},
        {14, "Param_AmpModS3S4", "Common", "AM S3/S4", zulib::Integer, 0, 2, 0},
        {17, "Param_PressureToVibrato", "Common", "Pressure to Vibrato", zulib::Integer, -50, 50, 0},
        {18, "Param_PitchBendDepth", "Common", "Pitch Bend Range", zulib::Integer, 0, 12, 0},
        {19, "Param_LfoSpeed", "Lfo", "Speed", zulib::Integer, 0, 100, 0},
        {20, "Param_LfoShape", "Lfo", "Shape", zulib::Integer, 0, 3, 0},
        {21, "Param_KeyScaleCurve", "Common", "KS Curve", zulib::Integer, 0, 4, 0},
        {22, "Param_VibWheelMode", "Common", "Wheel Mode", zulib::Integer, 0, 1, 0},
        {23, "Param_AutoBendDepth", "AB", "Depth", zulib::Integer, -50, 50, 0},
        {26, "Param_AutoBendKeyScaleToTime", "AB", "KS=>Time", zulib::Integer, -50, 50, 0},
        {27, "Param_SourceS1Mute", "S1", "Mute", zulib::Switch, 0, 1, 0},
        {30, "Param_SourceS4Mute", "S4", "Mute", zulib::Switch, 0, 1, 0},
        {33, "Param_SourceS3Fine", "S3", "Fine", zulib::Integer, -50, 50, 0},
        {38, "Param_SourceS4Coarse", "S4", "Coarse", zulib::Integer, 0, 127, 0},
        {40, "Param_SourceS2Wave", "S2", "Wave", zulib::Integer, 0, 255, 0},
        {43, "Param_SourceS1KeyTrack", "S1", "KeyTrack", zulib::Switch, 0, 1, 1},
        {48, "Param_SourceS2VibABend", "S2", "Vib/ABend", zulib::Switch, 0, 1, 1},
        {54, "Param_SourceS4PressureToFreq", "S4", "Pres>Freq", zulib::Switch, 0, 1, 1},
        {57, "Param_SourceS3VelCurve", "S3", "Vel Curve", zulib::Integer, 0, 7, 0},
        {59, "Param_SourceS1EnvLevel", "S1", "Env Level", zulib::Integer, 0, 100, 100},
        {68, "Param_SourceS2EnvAttack", "S2", "Env Attack", zulib::Integer, 0, 100, 0},
        {78, "Param_SourceS4EnvSustain", "S4", "Env Sustain", zulib::Integer, 0, 100, 100},
        {82, "Param_SourceS4EnvRelease", "S4", "Env Release", zulib::Integer, 0, 100, 0},
        {89, "Param_SourceS3LevelModPressure", "S3", "Press>Level", zulib::Integer, -50, 50, 0},
        {100, "Param_SourceS2TimeModKeyScale", "S2", "TimeMod KS", zulib::Integer, -50, 50, 0},
        {106, "Param_SourceS4FreqKeyScaleToFreq", "S4", "KS>Freq", zulib::Integer, -50, 50, 0},
        {107, "Param_SourceMix12", "", "Mix 1/2", zulib::Plain, -1, 1, 0},
        {108, "Param_SourceMix34", "", "Mix 3/4", zulib::Plain, -1, 1, 0},
    };
    for (const Case& c : cases)
    {
        const zulib::ParameterDescription& d = parameterDescriptions[c.index];
        EXPECT_STREQ(parameterIds[c.index], c.id) << c.index;
        EXPECT_EQ(d.group, c.group) << c.index;
        EXPECT_EQ(d.name, c.name) << c.index;
        EXPECT_EQ(d.unit, c.unit) << c.index;
        EXPECT_EQ(d.min, c.min) << c.index;
        EXPECT_EQ(d.max, c.max) << c.index;
        EXPECT_EQ(d.defaultValue, c.defaultValue) << c.index;
    }
}

TEST(ParameterRegistry, EveryEntryIsConsistent)
{
    std::set<std::string> ids;
    for (int i = 0; i < zulib::kParameterCount; ++i)
    {
        const zulib::ParameterDescription& d = parameterDescriptions[i];
        ASSERT_NE(parameterIds[i], nullptr) << i;
        EXPECT_TRUE(ids.insert(parameterIds[i]).second) << "duplicate id " << parameterIds[i];
        EXPECT_EQ(std::string(parameterIds[i]).rfind("Param_", 0), 0u) << i;
        // range must equal max - min and inverseRange its reciprocal; both are stored, so both are
        // checked against min and max.
        EXPECT_GT(d.range, 0) << i;
        EXPECT_FLOAT_EQ(d.range, d.max - d.min) << i;
        EXPECT_FLOAT_EQ(d.inverseRange * d.range, 1.0f) << i;
        EXPECT_GE(d.defaultValue, d.min) << i;
        EXPECT_LE(d.defaultValue, d.max) << i;
        // Source entries interleave, so (i - 27) % 4 picks the source: 33 gives 6 % 4 = 2, group
        // S3.
        if (i >= 27 && i < 107)
        {
            EXPECT_EQ(d.group, "S" + std::to_string((i - 27) % 4 + 1)) << i;
        }
    }
    // With every id unique, this pins the registry at 109 entries.
    EXPECT_EQ(ids.size(), 109u);
}

// The layout numbers the editor and the engine pick ids by are the registry's own.
TEST(ParameterRegistry, LayoutNumbersNameTheRegistrysIds)
{
    struct Case
    {
        int id;
        const char* name;
    };
    // Each layout constant must land on the id named here; source constants name S1, and adding n
    // moves to source n + 1.
    const Case cases[] = {
        {zulib::kNameParameterCount - 1, "Param_Name10"},
        {zulib::kNameParameterCount, "Param_Volume"},
        {zulib::kAmpModS1S2Parameter, "Param_AmpModS1S2"},
        {zulib::kAmpModS3S4Parameter, "Param_AmpModS3S4"},
        {zulib::kFirstSourceParameter - 1, "Param_AutoBendKeyScaleToTime"},
        {zulib::kFirstSourceParameter, "Param_SourceS1Mute"},
        {zulib::kSourceMuteParameter + 3, "Param_SourceS4Mute"},
        {zulib::kSourceCoarseParameter, "Param_SourceS1Coarse"},
        {zulib::kSourceWaveParameter, "Param_SourceS1Wave"},
        {zulib::kSourceKeyTrackParameter, "Param_SourceS1KeyTrack"},
        {zulib::kSourceVibABendParameter, "Param_SourceS1VibABend"},
        {zulib::kSourcePressureToFreqParameter, "Param_SourceS1PressureToFreq"},
        {zulib::kSourceEnvDelayParameter, "Param_SourceS1EnvDelay"},
        {zulib::kSourceEnvAttackParameter, "Param_SourceS1EnvAttack"},
        {zulib::kSourceEnvDecayParameter, "Param_SourceS1EnvDecay"},
        {zulib::kSourceEnvSustainParameter, "Param_SourceS1EnvSustain"},
        {zulib::kSourceEnvReleaseParameter + 3, "Param_SourceS4EnvRelease"},
        {zulib::kLastSourceParameter, "Param_SourceS4FreqKeyScaleToFreq"},
        {zulib::kMix12Parameter, "Param_SourceMix12"},
        {zulib::kMix34Parameter, "Param_SourceMix34"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(zulib::parameterIds[static_cast<size_t>(c.id)], c.name) << c.id;
    // The two mix parameters close the registry.
    EXPECT_EQ(zulib::kMix34Parameter + 1, zulib::kParameterCount);

    // Every source id: its source, and the same kind for every other source.
    for (int id = zulib::kFirstSourceParameter; id <= zulib::kLastSourceParameter; ++id)
    {
        // The first 14 characters are "Param_SourceS" plus the source digit, so replacing the
        // digit at position 13 names the same kind for another source.
        const std::string name = zulib::parameterIds[static_cast<size_t>(id)];
        const int source = zulib::sourceOfParameter(id);
        EXPECT_EQ(name.substr(0, 14), "Param_SourceS" + std::to_string(source + 1)) << id;
        for (int other = 0; other < zulib::kSourcesPerSingle; ++other)
        {
            std::string expected = name;
            expected[13] = static_cast<char>('1' + other);
            EXPECT_EQ(zulib::parameterIds[static_cast<size_t>(zulib::parameterForSource(id, other))],
                      expected);
        }
    }
    // The last common entry and the first mix entry sit just outside the source range.
    EXPECT_FALSE(zulib::isSourceParameter(zulib::kFirstSourceParameter - 1));
    EXPECT_FALSE(zulib::isSourceParameter(zulib::kMix12Parameter));
}

TEST(ParameterRegistry, NormalizeAndDenormalize)
{
    // Volume runs 1 to 100, so 0 maps to 1 and 1 maps to 100.
    const auto& volume = parameterDescriptions[10];
    EXPECT_FLOAT_EQ(volume.denormalize(0), 1);
    EXPECT_FLOAT_EQ(volume.denormalize(1), 100);
    EXPECT_FLOAT_EQ(volume.normalize(100), 1);
    // Fine runs -50 to 50, so 0.5 is its middle, 0.
    const auto& fine = parameterDescriptions[31];
    EXPECT_FLOAT_EQ(fine.denormalize(0.5f), 0);
    EXPECT_FLOAT_EQ(fine.normalize(-50), 0);
    // Mix runs -1 to 1: -1 + 0.375 * 2 = -0.25.
    const auto& mix = parameterDescriptions[107];
    EXPECT_FLOAT_EQ(mix.denormalize(0.375f), -0.25f);

    Single single;
    // Stored forms are offset from registry values: volume 1 is stored as 0, and fine 0 as 50.
    ASSERT_TRUE(ParameterConverter::toSingle(single, 10, zulib::roundParameterValue(volume.denormalize(0))));
    EXPECT_EQ(single.volume, 0);
    ASSERT_TRUE(ParameterConverter::toSingle(single, 31, zulib::roundParameterValue(fine.denormalize(0.5f))));
    EXPECT_EQ(single.sources[0].fine, 50);

    // The offset works back on reading: stored 99 reads as 100, which normalizes to 1.
    single.volume = 99;
    EXPECT_EQ(valueOf(10, single), 100);
    EXPECT_FLOAT_EQ(volume.normalize(static_cast<float>(valueOf(10, single))), 1.0f);
}

TEST(ParameterRegistry, RoundsHalfAwayFromZero)
{
    struct Case
    {
        float value;
        int rounded;
    };
    // Halves round away from zero; NaN gives 0, and values beyond int clamp to 2147483520, the
    // largest float below 2^31.
    const Case cases[] = {{0.5f, 1},   {-0.5f, -1},         {1.49f, 1},           {2.5f, 3},
                          {-2.5f, -3}, {-0.49f, 0},         {99.5f, 100},         {0.0f, 0},
                          {NAN, 0},    {1e20f, 2147483520}, {-1e20f, -2147483520}};
    for (const Case& c : cases)
        EXPECT_EQ(zulib::roundParameterValue(c.value), c.rounded) << c.value;
}

TEST(ParameterRegistry, UnitLabels)
{
    EXPECT_STREQ(zulib::parameterUnitLabel(zulib::Decibel), "dB");
    // Every other unit number tried here gives an empty string rather than failing.
    for (int unit : {0, 4, 7, 17, 99})
        EXPECT_STREQ(zulib::parameterUnitLabel(unit), "") << unit;
}

// getValue undoes toSingle for every value of every single parameter, and each index reaches
// its own field only.
TEST(ParameterConverter, GetValueInvertsToSingleAndTouchesOneField)
{
    const Single base = patchtest::sampleSingle(3);
    // Name characters 0 to 9 are skipped, since the converter reads them but never writes them.
    for (int index = 10; index < zulib::kSingleParameterCount; ++index)
    {
        const auto& d = parameterDescriptions[index];
        // Every integer in the range must come back unchanged, so no stored form may lose a value.
        for (int v = static_cast<int>(d.min); v <= static_cast<int>(d.max); ++v)
        {
            Single single = base;
            ASSERT_TRUE(ParameterConverter::toSingle(single, index, v));
            ASSERT_EQ(valueOf(index, single), v) << "index " << index;
        }
        Single single = base;
        // One changed value must leave every other index reading as before.
        ASSERT_TRUE(ParameterConverter::toSingle(single, index, otherValue(index, valueOf(index, base))));
        for (int other = 0; other < zulib::kSingleParameterCount; ++other)
        {
            if (other != index)
            {
                ASSERT_EQ(valueOf(other, single), valueOf(other, base)) << index << " changed " << other;
            }
        }
    }
}

TEST(ParameterConverter, StoredForms)
{
    // One Single is reused, and each case writes and checks a different field.
    Single single;
    struct Case
    {
        int index;
        int value;
        int (*stored)(const Single&);
        int expected;
    };
    // Volume 100 is stored as 99, pressure -50 as 0, key-scale time 50 as 100, fine 10 as 60 and
    // frequency key scale -7 as 43 (offset 50); a switch stores any non-zero value as 1. Index 28
    // is source 2's mute, since (28 - 27) % 4 = 1.
    const Case cases[] = {
        {10, 100, [](const Single& s) { return int{s.volume}; }, 99},
        {15, -50, [](const Single& s) { return int{s.pressureToFreq}; }, 0},
        {26, 50, [](const Single& s) { return int{s.autoBendKeyScaleToTime}; }, 100},
        {28, 1, [](const Single& s) { return int{s.mute[1]}; }, 1},
        {34, 10, [](const Single& s) { return s.sources[3].fine; }, 60},
        {41, 300, [](const Single& s) { return int{s.sources[2].wave}; }, 44}, // low eight bits
        {44, 5, [](const Single& s) { return int{s.sources[1].keyTrack}; }, 1},
        {105, -7, [](const Single& s) { return s.sources[2].freqKeyScaleToFreq; }, 43},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(ParameterConverter::toSingle(single, c.index, c.value));
        EXPECT_EQ(c.stored(single), c.expected) << c.index;
    }
}

TEST(ParameterConverter, NameCharactersReadButDoNotWrite)
{
    Single single = patchtest::sampleSingle(0);
    // The last byte lies above 127, outside the 32 to 127 character range.
    std::strcpy(single.name, "Caf\xE9");
    const Single before = single;
    // toSingle reports success for name indices but leaves the Single unchanged.
    for (int index = 0; index < 10; ++index)
        EXPECT_TRUE(ParameterConverter::toSingle(single, index, 'x'));
    EXPECT_EQ(single, before);
    EXPECT_EQ(valueOf(0, single), 'C');
    // Values run from 32 (space): a character no dump can carry, and every character after the
    // name's end, read as the space the single's dump holds there.
    EXPECT_EQ(valueOf(3, single), ' ');
    EXPECT_EQ(valueOf(4, single), ' ');
    EXPECT_EQ(valueOf(9, single), ' ');
    // Control bytes below 32 also read as a space.
    single.name[0] = '\x01';
    EXPECT_EQ(valueOf(0, single), ' ');
    std::strcpy(single.name, "Ab");
    single.name[5] = 'z'; // after the end, so not part of the name
    EXPECT_EQ(valueOf(1, single), 'b');
    EXPECT_EQ(valueOf(5, single), ' ');
}

TEST(ParameterConverter, UnknownIndicesAreRefused)
{
    // The mix indices 107 and 108 are in the registry, yet the converter refuses them as unknown,
    // just like indices outside it.
    for (int index : {107, 108, 500, -1})
    {
        Single single = patchtest::sampleSingle(1);
        const Single before = single;
        testsupport::LogCapture capture;
        EXPECT_FALSE(ParameterConverter::toSingle(single, index, 5));
        EXPECT_EQ(single, before);
        int out = 77;
        EXPECT_FALSE(ParameterConverter::getValue(out, index, single));
        // toSingle logs the value it was given, getValue logs no value, and each line comes from
        // its own function.
        ASSERT_EQ(capture.lines().size(), 2u);
        EXPECT_EQ(capture.function(0), "zulib::ParameterConverter::toSingle");
        EXPECT_EQ(capture.message(0), "ERROR: Unknown parameter " + std::to_string(index) + " with value 5");
        EXPECT_EQ(capture.function(1), "zulib::ParameterConverter::getValue");
        EXPECT_EQ(capture.message(1), "ERROR: Unknown parameter " + std::to_string(index));
    }
}

// A parameter-change number addresses the same field as the registry index it belongs to.
TEST(ParameterConverter, ParameterChangeNumbersMatchRegistryFields)
{
    for (int index = 10; index < zulib::kSingleParameterCount; ++index)
    {
        const auto number = zulib::parameterChangeNumber(index);
        if (!number)
        {
            // Only the four mute indices lack a number.
            EXPECT_TRUE(index >= 27 && index <= 30) << index;
            continue;
        }
        // The source comes from the interleaved layout, so index 34 gives (34 - 27) % 4 = 3;
        // common indices use source 0.
        const uint8_t source = index >= 27 ? static_cast<uint8_t>((index - 27) % 4) : 0;
        Single single = patchtest::sampleSingle(5);
        const int before = valueOf(index, single);
        Single edited = single;
        // The converter edits one copy; applying the number's sent value to the untouched copy
        // must produce the same Single.
        ASSERT_TRUE(ParameterConverter::toSingle(edited, index, otherValue(index, before)));
        const auto sent = zulib::getParameterChangeValue(edited, *number, source);
        if (*number == 36 || *number == 37)
        {
            EXPECT_EQ(sent, std::nullopt);
            continue;
        }
        ASSERT_TRUE(sent.has_value()) << index;
        ASSERT_TRUE(zulib::applyParameterChange(single, {*number, source, *sent})) << index;
        EXPECT_EQ(single, edited) << index;
    }
}

TEST(ParameterValueText, Texts)
{
    struct Case
    {
        int index;
        float value;
        const char* text;
    };
    // Signed ranges show + on positive values and round halves away from zero (0.5 shows +1).
    // Lists show labels, and KS and velocity curves count from 1. Coarse values are notes with 0
    // as C-4 and 12 per octave, so 127 = 10 * 12 + 7 is G6. Switches and mix show two decimals,
    // and name characters round first, so 64.6 gives 65, an A.
    const Case cases[] = {
        {10, 100, "100"},
        {10, 1, "1"},
        {15, 7, "+7"},
        {15, -7, "-7"},
        {15, 0, "0"},
        {15, 0.5f, "+1"},
        {15, -0.5f, "-1"},
        {31, 50, "+50"},
        {18, 7, "7"},
        {24, 100, "100"},
        {11, 2, "Solo"},
        {12, 1, "4"},
        {12, 0, "2"},
        {13, 2, "S1>S2"},
        {14, 1, "S4>S3"},
        {20, 3, "Random"},
        {20, 0.4f, "Tri"},
        {22, 1, "Speed"},
        {21, 0, "1"},
        {21, 4, "5"},
        {55, 0, "1"},
        {58, 7, "8"},
        {35, 0, "C-4"},
        {36, 11, "B-4"},
        {37, 48, "C0"},
        {38, 60, "C1"},
        {35, 61, "C#1"},
        {35, 127, "G6"},
        {27, 1, "1.00"},
        {47, 0, "0.00"},
        {107, -0.25f, "-0.25"},
        {108, 1, "1.00"},
        {0, 65, "A"},
        {9, 64.6f, "A"},
        {5, 32, " "},
        // values no host value within 0..1 produces: shown as their number, nothing read
        // outside a list
        {11, 3, "3"},
        {11, -1, "-1"},
        {12, 2, "2"},
        {13, 7, "7"},
        {14, -3, "-3"},
        {20, 4, "4"},
        {22, 2, "2"},
        {22, 1e9f, "1000000000"},
        {35, -1, "-1"},
        {35, 128, "128"},
        {39, -1, ""},
        {42, 256, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zulib::parameterValueText(parameterDescriptions[c.index], c.value, c.index), c.text)
            << "index " << c.index << " value " << c.value;
}

TEST(ParameterValueText, WaveNamesComeFromTheWaveTable)
{
    // All four source wave indices show the same names across the byte, including 204 and 255.
    for (int index : {39, 40, 41, 42})
        for (int wave : {0, 1, 203, 204, 255})
            EXPECT_EQ(
                zulib::parameterValueText(parameterDescriptions[index], static_cast<float>(wave), index),
                zulib::waveformName(wave));
    // The wave table's text carries a three-digit number counted from 1 before the name.
    EXPECT_EQ(zulib::parameterValueText(parameterDescriptions[39], 0, 39), "001: Sin 1st");
}
