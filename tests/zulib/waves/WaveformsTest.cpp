// The waveform table built from small hand-made images: cyclic and sampled regions, the wave
// descriptors and their markers, and every refusal of a damaged image with its log text.

#include "RomImageBuilder.h"

#include "LogCapture.h"
#include "zulib/waves/Waveforms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::LogCapture;
using testsupport::RomImageBuilder;
using zulib::Waveform;
using zulib::Waveforms;

// The value a region sample of RomImageBuilder holds.
float builderValue(int first, uint32_t i)
{
    // Example: first = 7, i = 95 gives (102 % 100) / 128 = 2 / 128; values stay within 0 ..
    // 99/128.
    return static_cast<float>((first + static_cast<int>(i)) % 100) / 128.0f;
}

// A waveform counts as empty only when every zone and every flag is still in its default state, as
// after construction or a refused load.
bool isEmpty(const Waveform& wave)
{
    for (const zulib::KeyZone& zone : wave.zones)
        if (zone.data != nullptr || zone.length != 0 || zone.rootFrequency != 0)
            return false;
    return !wave.loop && !wave.alternating && !wave.reverse;
}

int definedCount(const Waveforms& table)
{
    int count = 0;
    for (int i = 0; i < zulib::kWaveformCount; ++i)
        count += isEmpty(table[i]) ? 0 : 1;
    return count;
}

// In most callers the image is a temporary, so the tests read zone data that must stay valid after
// the image bytes are gone.
std::unique_ptr<Waveforms> load(const std::vector<uint8_t>& image)
{
    auto table = std::make_unique<Waveforms>();
    table->loadFromMemory(image.data(), image.size());
    return table;
}

TEST(WaveformNames, NumberedNamesAndSafeOutOfRange)
{
    // waveformName takes a 0-based index and returns the 1-based number in three digits.
    EXPECT_STREQ(zulib::waveformName(0), "001: Sin 1st");
    EXPECT_STREQ(zulib::waveformName(12), "013: Sin 16th");
    EXPECT_STREQ(zulib::waveformName(224), "225: Piano");
    EXPECT_STREQ(zulib::waveformName(244), "245: Omnibus Loop 3");
    EXPECT_STREQ(zulib::waveformName(255), "256: Piano Noise Alt");
    EXPECT_STREQ(Waveforms::name(39), "040: Random");
    for (int i = 0; i < zulib::kWaveformCount; ++i)
    {
        char prefix[8];
        // "%03d: " gives the five-character prefix every name must begin with.
        std::snprintf(prefix, sizeof prefix, "%03d: ", i + 1);
        EXPECT_EQ(std::string(zulib::waveformName(i)).substr(0, 5), prefix);
    }
    // Out-of-range indices give an empty string rather than a null pointer.
    ASSERT_NE(zulib::waveformName(-1), nullptr);
    EXPECT_STREQ(zulib::waveformName(-1), "");
    EXPECT_STREQ(zulib::waveformName(256), "");
}

TEST(Waveforms, ConstructedTableIsEmpty)
{
    Waveforms table;
    EXPECT_EQ(definedCount(table), 0);
}

TEST(Waveforms, CyclicRegionBuildsFiveOddSymmetricCyclesOnTheirZones)
{
    RomImageBuilder builder;
    builder.region(640, "Marker 1", 3).region(640, "Marker 2", 7).cue();
    LogCapture capture;
    auto table = load(builder.build());
    EXPECT_TRUE(capture.lines().empty());
    ASSERT_EQ(definedCount(*table), 2);

    // Index 1 is the second cyclic region, whose samples start at builder value 7.
    const Waveform& wave = (*table)[1];
    EXPECT_TRUE(wave.loop);
    EXPECT_FALSE(wave.alternating);
    EXPECT_FALSE(wave.reverse);
    EXPECT_EQ(wave.sampleRate, 50000.0f);
    // Zones 0-47, 48-59, 60-71, 72-83 and 84-127 play cycles 0..4.
    const int firstZone[] = {0, 48, 60, 72, 84};
    const int lastZone[] = {47, 59, 71, 83, 127};
    for (int b = 0; b < 5; ++b)
    {
        const zulib::KeyZone& zone = wave.zones[static_cast<size_t>(firstZone[b])];
        EXPECT_EQ(zone.data, wave.zones[static_cast<size_t>(lastZone[b])].data);
        EXPECT_EQ(zone.length, 256u);
        EXPECT_FLOAT_EQ(zone.rootFrequency, 195.3125f);
        for (uint32_t i = 0; i < 128; ++i)
        {
            // Cycle b takes region samples b * 128 .. b * 128 + 127 as its first half, so the five
            // cycles use all 640 samples; the second half is the first negated in reverse.
            ASSERT_EQ(zone.data[i], builderValue(7, static_cast<uint32_t>(b) * 128 + i));
            ASSERT_EQ(zone.data[255 - i], -zone.data[i]);
        }
    }
    // Zones 47 and 48 belong to different cycles, so they must not share data.
    EXPECT_NE(wave.zones[47].data, wave.zones[48].data);
}

TEST(Waveforms, SampledDescriptorsDefineLengthsMarkersAndLoops)
{
    RomImageBuilder builder;
    // The first region defines 225, 245 (over two regions) and 251 reversed; the second, with an
    // upper-case W, defines 236 and 254 alternating; the third, named Marker, is cyclic.
    builder.region(1000, "w225 w245L2 w251r", 1).region(300, "W236 w254A", 5).region(640, "Marker 3").cue();
    LogCapture capture;
    auto table = load(builder.build());
    EXPECT_TRUE(capture.lines().empty());

    const Waveform& piano = (*table)[224];
    EXPECT_EQ(piano.zones[0].length, 1000u);
    EXPECT_FALSE(piano.loop);
    EXPECT_EQ(piano.zones[0].data[10], builderValue(1, 10));
    EXPECT_FLOAT_EQ(piano.zones[68].rootFrequency, 415.3046975799451f);
    // A sampled waveform plays one buffer on every zone.
    for (const zulib::KeyZone& zone : piano.zones)
        EXPECT_EQ(zone.data, piano.zones[0].data);

    // "L2": the first two regions, upper case accepted.
    const Waveform& omnibus = (*table)[244];
    EXPECT_TRUE(omnibus.loop);
    EXPECT_FALSE(omnibus.alternating);
    // 1300 = 1000 + 300: both regions joined, starting at the first region's samples.
    EXPECT_EQ(omnibus.zones[5].length, 1300u);
    EXPECT_EQ(omnibus.zones[5].data, piano.zones[0].data);

    // "r": the table plays the region backwards.
    const Waveform& reversed = (*table)[250];
    EXPECT_TRUE(reversed.reverse);
    EXPECT_FALSE(reversed.loop);
    ASSERT_EQ(reversed.zones[0].length, 1000u);
    // Sample i of the reversed copy is sample 999 - i of the region.
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(reversed.zones[0].data[i], builderValue(1, 999 - i));

    // A name containing "Loop" loops without a marker.
    EXPECT_TRUE((*table)[235].loop);
    EXPECT_EQ((*table)[235].zones[0].length, 300u);

    // "a": forward then backward, twice the length.
    const Waveform& alternating = (*table)[253];
    EXPECT_TRUE(alternating.loop);
    EXPECT_TRUE(alternating.alternating);
    // 600 = 2 * 300: the region forward, then mirrored, so sample 599 - i equals sample i.
    ASSERT_EQ(alternating.zones[0].length, 600u);
    for (uint32_t i = 0; i < 300; ++i)
    {
        ASSERT_EQ(alternating.zones[0].data[i], builderValue(5, i));
        ASSERT_EQ(alternating.zones[0].data[599 - i], builderValue(5, i));
    }

    // The 640-sample region after the sampled ones is cyclic waveform 1.
    EXPECT_EQ((*table)[0].zones[0].length, 256u);
    // Defined: 1, 225, 236, 245, 251 and 254.
    EXPECT_EQ(definedCount(*table), 6);
}

TEST(Waveforms, LaterDefinitionReplacesEarlierWithWarning)
{
    RomImageBuilder builder;
    builder.region(100, "w230r", 1).region(200, "w230", 9).cue();
    LogCapture capture;
    auto table = load(builder.build());
    // The message gives the 0-based index 229 for waveform 230.
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Error: Waveform 229 is defined twice!"});
    EXPECT_EQ(capture.function(0), "zulib::Waveforms::loadFromMemory");
    const Waveform& wave = (*table)[229];
    EXPECT_FALSE(wave.reverse);
    // The second, forward definition leaves nothing of the first, reversed one in ownSamples and
    // plays the second region, whose samples start at value 9.
    EXPECT_TRUE(wave.ownSamples.empty());
    EXPECT_EQ(wave.zones[0].length, 200u);
    EXPECT_EQ(wave.zones[0].data[0], builderValue(9, 0));
}

// Images that stop the loading: the message, and how many waveforms were built before it.
struct Refusal
{
    const char* name;
    std::vector<uint8_t> image;
    std::string message;
    // Number of non-empty waveforms after the refusal, showing that those built before the error
    // are kept.
    int defined;
};

// An image of one 100-sample region carrying this label, closed by a second cue.
std::vector<uint8_t> oneRegion(const std::string& label)
{
    RomImageBuilder b;
    b.region(100, label).cue();
    return b.build();
}

std::vector<Refusal> refusals()
{
    // Messages give 0-based indices: "w0" and the number-less "wl2" report -1, "w257" reports 256;
    // in the empty-descriptor and span cases waveform 205 is built before the stop; a lower-case l
    // is accepted as a span like L.
    std::vector<Refusal> cases = {
        {"not a RIFF image",
         {'J', 'U', 'N', 'K', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0, 0, 0},
         "Failed to load Wave ROM",
         0},
        {"empty descriptor between two spaces", oneRegion("w205  w206"), "Invalid waveform desc ", 1},
        {"waveform number 0", oneRegion("w0"), "Error: Invalid waveform -1", 0},
        {"waveform without number", oneRegion("wl2"), "Error: Invalid waveform -1", 0},
        {"waveform number 257", oneRegion("w257"), "Error: Invalid waveform 256", 0},
        {"waveform number beyond any integer", oneRegion("w99999999999999999999999"),
         "Error: Invalid waveform 999999999999", 0},
        {"span past the last cue", oneRegion("w205 w243l2"), "Error: cue point index out of bounds", 1},
        {"span count beyond any integer", oneRegion("w243l99999999999999"),
         "Error: cue point index out of bounds", 0},
    };
    {
        RomImageBuilder b;
        // A zero sample rate is refused with the same message as a non-RIFF image.
        b.rate = 0;
        b.region(640, "Marker 1").cue();
        cases.push_back({"sample rate 0", b.build(), "Failed to load Wave ROM", 0});
    }
    {
        RomImageBuilder b;
        // Without a closing cue() the image has only the region's own cue.
        b.region(640, "w1");
        cases.push_back({"one cue point", b.build(), "Error: Wave ROM has fewer than two cue points", 0});
    }
    {
        RomImageBuilder b;
        // Raw samples with no region, so there is no cue point at all.
        b.samples.assign(640, 128);
        cases.push_back({"no cue point", b.build(), "Error: Wave ROM has fewer than two cue points", 0});
    }
    {
        RomImageBuilder b;
        // Loading stops at x12: the cyclic region and 205 are built, while 206 in the next region
        // is not.
        b.region(640, "Marker").region(100, "w205 x12").region(100, "w206").cue();
        cases.push_back({"descriptor without w", b.build(), "Invalid waveform desc x12", 2});
    }
    {
        RomImageBuilder b;
        b.region(100, "w205").region(100, "w206").cue();
        // Cue 2 ends the first region, so the first region already fails and nothing is built.
        b.cues[1].position = 5000; // beyond the 200 samples
        cases.push_back(
            {"cue beyond the data", b.build(), "Error: cue point 2 lies outside the wave data", 0});
    }
    {
        RomImageBuilder b;
        b.region(100, "w205").region(100, "w206").region(100, "w207").cue();
        // Cue 3 now lies before cue 2 at 100, so the first region still builds 205 and the second
        // is refused.
        b.cues[2].position = 50; // runs backwards
        cases.push_back({"cues out of order", b.build(), "Error: cue point 3 lies outside the wave data", 1});
    }
    {
        RomImageBuilder b;
        // 205 cyclic regions: the first 204 fill waveforms 1..204 and the 205th stops the load.
        for (int i = 0; i < 205; ++i)
            b.region(640, "Marker");
        b.cue();
        cases.push_back({"more cyclic regions than cyclic waveforms", b.build(),
                         "Error: More than 204 cyclic waveforms", 204});
    }
    return cases;
}

TEST(Waveforms, DamagedImagesAreRefusedWithOneLogLine)
{
    for (const Refusal& refusal : refusals())
    {
        SCOPED_TRACE(refusal.name);
        LogCapture capture;
        auto table = load(refusal.image);
        // Each refusal logs exactly one line, from loadFromMemory.
        EXPECT_EQ(capture.messages(), std::vector<std::string>{refusal.message});
        // The guard keeps function(0) from being asked for a line that does not exist when the
        // message check has already failed.
        if (!capture.lines().empty())
        {
            EXPECT_EQ(capture.function(0), "zulib::Waveforms::loadFromMemory");
        }
        EXPECT_EQ(definedCount(*table), refusal.defined);
    }
}

TEST(Waveforms, NullImageIsRefused)
{
    LogCapture capture;
    Waveforms table;
    // A null pointer is refused even with a nonzero size.
    table.loadFromMemory(nullptr, 100);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Failed to load Wave ROM"});
    EXPECT_EQ(definedCount(table), 0);
}

TEST(Waveforms, EmptyRegionLeavesItsWaveformSilentAndLoadingGoesOn)
{
    // Two cues at the same position, and a span of zero regions: both would be loops of no
    // samples, which a player could never advance through.
    RomImageBuilder builder;
    builder.region(100, "w205").cue("w235").region(100, "w240l0 w206").cue();
    // Moving cue 2 onto cue 3's position leaves the "w235" cue spanning no samples, while "l0"
    // gives 240 a span of zero regions.
    builder.cues[1].position = builder.cues[2].position;
    LogCapture capture;
    auto table = load(builder.build());
    // Each empty waveform logs its 0-based index and stays empty, while 205 and 206 around them
    // are still built.
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{"Error: Waveform 234 is empty", "Error: Waveform 239 is empty"}));
    EXPECT_TRUE(isEmpty((*table)[234]));
    EXPECT_TRUE(isEmpty((*table)[239]));
    EXPECT_EQ((*table)[204].zones[0].length, 100u);
    EXPECT_EQ((*table)[205].zones[0].length, 100u);
}

TEST(Waveforms, ReloadingStartsFromAnEmptyTable)
{
    RomImageBuilder first;
    first.region(640, "Marker").region(100, "w220").cue();
    RomImageBuilder second;
    second.region(100, "w221").cue();
    const std::vector<uint8_t> firstImage = first.build();
    const std::vector<uint8_t> secondImage = second.build();
    Waveforms table;
    table.loadFromMemory(firstImage.data(), firstImage.size());
    EXPECT_EQ(definedCount(table), 2);
    // The second load clears what the first built: waveforms 1 and 220 vanish and only 221 is
    // defined.
    table.loadFromMemory(secondImage.data(), secondImage.size());
    EXPECT_EQ(definedCount(table), 1);
    EXPECT_TRUE(isEmpty(table[0]));
    EXPECT_TRUE(isEmpty(table[219]));
    EXPECT_EQ(table[220].zones[0].length, 100u);
}

} // namespace
