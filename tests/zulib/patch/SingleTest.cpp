/*
 * Checks the codec of the 88-byte single block: the checksum, encode/decode round trips, where
 * packed fields land in the block, how names are trimmed and padded, refusals and warnings when
 * decoding, clamping of out-of-range fields when encoding, and the decoder for the 76-byte multi
 * block. Most tests encode a sample single, overwrite a few bytes and then recompute the last byte
 * with fixChecksum, so the only thing that can make readSingle refuse is the field under test.
 * LogCapture collects the log lines emitted while it is alive, and the tests compare both the
 * reporting function and the exact text.
 */
#include "zulib/patch/Single.h"

#include "LogCapture.h"
#include "PatchTestData.h"

#include <gtest/gtest.h>

#include <string>

using patchtest::Block;
using patchtest::fixChecksum;
using patchtest::sampleSingle;
using zulib::Single;

namespace
{

// Encodes through writeSingle. A refused write shows up as a test failure instead of a return
// value, so callers get the block in either case.
Block encode(const Single& single)
{
    Block block{};
    EXPECT_TRUE(zulib::writeSingle(block.data(), single));
    return block;
}

// Every byte of a SysEx payload, the checksum included, must have its top bit clear, so each byte
// is held to 0x7F or below.
void expectValidSysexData(const Block& block)
{
    for (size_t i = 0; i < block.size(); ++i)
        EXPECT_LE(block[i], 0x7F) << "byte " << i;
}

} // namespace

// The checksum is 0xA5 plus the byte sum, modulo 128. For abc: 0xA5 + 0x61 + 0x62 + 0x63 = 459,
// and 459 mod 128 = 75 = 0x4B. With no bytes only 0xA5 mod 128 = 0x25 is left.
TEST(Checksum, IsA5PlusSumModulo128)
{
    const uint8_t abc[] = {0x61, 0x62, 0x63};
    EXPECT_EQ(zulib::checksum(abc, 3), 0x4B);
    EXPECT_EQ(zulib::checksum(abc, 0), 0x25);
    const uint8_t high[] = {0xFF, 0xFF};
    // Bytes above 0x7F are added in full, not masked first: 0xA5 + 0x1FE = 675, which gives 35.
    EXPECT_EQ(zulib::checksum(high, 2), (0xA5 + 0x1FE) % 128);
}

TEST(Single, EncodeDecodeRoundTripsInRangeSingles)
{
    // Across 24 seeds every modulo pattern in sampleSingle varies and each of the six names is
    // used four times.
    for (int seed = 0; seed < 24; ++seed)
    {
        const Single original = sampleSingle(seed);
        const Block block = encode(original);
        expectValidSysexData(block);
        Single decoded;
        ASSERT_TRUE(zulib::readSingle(decoded, block.data())) << seed;
        EXPECT_EQ(decoded, original) << seed;
    }
}

TEST(Single, BlockLayoutOfPackedFields)
{
    Single s = sampleSingle();
    s.polyMode = 2;
    s.source2or4 = 1;
    s.ampModS1S2 = 1;
    s.ampModS3S4 = 2;
    s.lfoShape = 3;
    s.keyScaleCurve = 4;
    s.vibWheelMode = 1;
    s.pitchBendDepth = 9;
    s.mute[0] = true;
    s.mute[1] = false;
    s.mute[2] = true;
    s.mute[3] = false;
    s.sources[2].wave = 200;
    s.sources[2].keyTrack = true;
    s.sources[2].vibABend = false;
    s.sources[2].pressureToFreq = true;
    s.sources[2].velCurve = 5;
    s.sources[3].envRelease = 77;
    const Block block = encode(s);
    // Byte 11 packs polyMode in bits 0-1, source2or4 in bit 2, ampModS1S2 in bits 3-4 and
    // ampModS3S4 from bit 5.
    EXPECT_EQ(block[11], 2 | 1 << 2 | 1 << 3 | 2 << 5);
    EXPECT_EQ(block[15], 9);
    // Byte 17 packs lfoShape in bits 0-1, keyScaleCurve from bit 2 and vibWheelMode at bit 5. Byte
    // 15 holds the pitch bend depth alone.
    EXPECT_EQ(block[17], 3 | 4 << 2 | 1 << 5);
    // Byte 22 has one mute bit per source, bit n for mute[n], so muting sources 0 and 2 gives
    // 0x05.
    EXPECT_EQ(block[22], 0x05);
    // Per-source fields take four consecutive bytes, one per source, so the wave of source 2 is at
    // 31 + 2. A wave of 200 leaves 72 there, and because it still decodes to 200, its top bit must
    // be stored elsewhere in the block.
    EXPECT_EQ(block[31 + 2], 72);
    // Byte 35 + n packs the flag bits of source n, with velCurve in the high nibble.
    EXPECT_EQ(block[35 + 2], 0x01 | 0x02 | 0x08 | 5 << 4);
    EXPECT_EQ(block[59 + 3], 77);
    // The last byte, 87, is the checksum of the 87 bytes before it.
    EXPECT_EQ(block[87], zulib::checksum(block.data(), 87));
    Single decoded;
    ASSERT_TRUE(zulib::readSingle(decoded, block.data()));
    EXPECT_EQ(decoded.sources[2].wave, 200);
}

TEST(Single, NameDecoding)
{
    struct Case
    {
        const char* what;
        const char bytes[11];
        const char* expected;
    };
    // Each raw name is ten bytes. The eleventh array slot holds only the terminator of the literal
    // and is never copied into the block.
    const Case cases[] = {
        {"trailing spaces dropped", "AB        ", "AB"}, {"all spaces give an empty name", "          ", ""},
        {"inner space kept", "A B       ", "A B"},       {"full ten characters", "Strings 10", "Strings 10"},
        {"leading spaces kept", "  Pad     ", "  Pad"},  {"zero byte ends the name", "AB\0CD     ", "AB"},
    };
    for (const Case& c : cases)
    {
        Block block = encode(sampleSingle());
        std::memcpy(block.data(), c.bytes, 10);
        fixChecksum(block);
        Single decoded;
        ASSERT_TRUE(zulib::readSingle(decoded, block.data())) << c.what;
        // Decoding drops trailing spaces only and stops at a zero byte, so AB\0CD gives AB. The
        // name also gets a terminator at index 10, even when all ten characters are used.
        EXPECT_STREQ(decoded.name, c.expected) << c.what;
        EXPECT_EQ(decoded.name[10], 0) << c.what;
    }
}

TEST(Single, ShortNameIsPaddedWithSpacesInTheBlock)
{
    Single s = sampleSingle();
    std::strcpy(s.name, "Bass");
    const Block block = encode(s);
    // A name shorter than ten characters is written padded with spaces, not zeros, and the
    // decoder's trailing-space trim gives back Bass.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()), 10), "Bass      ");
}

TEST(Single, BadChecksumIsRefusedAndLeavesOutputUntouched)
{
    Block block = encode(sampleSingle(3));
    const uint8_t good = block[87];
    // Adding one and masking to seven bits gives a value that is still valid SysEx but differs, so
    // only the checksum is wrong.
    block[87] = static_cast<uint8_t>((good + 1) & 0x7F);
    const Single before = sampleSingle(5);
    // The output starts from a different sample, so any partial write made before the refusal
    // would make it differ from before.
    Single out = before;
    testsupport::LogCapture capture;
    EXPECT_FALSE(zulib::readSingle(out, block.data()));
    EXPECT_EQ(out, before);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.function(0), "zulib::readSingle");
    EXPECT_EQ(capture.message(0),
              "Invalid checksum, expected " + std::to_string(good) + " but got " + std::to_string(block[87]));
}

TEST(Single, DecodeChecksOfCommonBytes)
{
    struct Case
    {
        const char* what;
        size_t byte;
        uint8_t value;
        bool accepted;
        std::string log; // empty: no log line
    };
    // Byte 15 is read through its low nibble only: 0x7C gives 12 and is accepted, while 0x1F gives
    // 15 and is refused. Wheel modes 2 and 3 are accepted with a warning. Any mute bit above bit 3
    // refuses the block, and the log shows the whole byte, for example 0x41 as 65.
    const Case cases[] = {
        {"pitch bend 12", 15, 12, true, ""},
        {"pitch bend 12 with high nibble set", 15, 0x7C, true, ""},
        {"pitch bend 13", 15, 13, false, "Invalid pitch bend range, valid is 0-12 but got 13"},
        {"pitch bend 14", 15, 14, false, "Invalid pitch bend range, valid is 0-12 but got 14"},
        {"pitch bend 15", 15, 0x1F, false, "Invalid pitch bend range, valid is 0-12 but got 15"},
        {"wheel mode 2 warns", 17, 2 << 5, true, "Invalid vibrato wheel mode, needs to be 0 or 1 but got 2"},
        {"wheel mode 3 warns", 17, 3 << 5, true, "Invalid vibrato wheel mode, needs to be 0 or 1 but got 3"},
        {"all sources muted", 22, 0x0F, true, ""},
        {"mute bit 4", 22, 0x10, false, "Invalid sources mute flags, allowed are 0000xxxx but got 16"},
        {"mute bit 6", 22, 0x41, false, "Invalid sources mute flags, allowed are 0000xxxx but got 65"},
    };
    for (const Case& c : cases)
    {
        Block block = encode(sampleSingle());
        block[c.byte] = c.value;
        fixChecksum(block);
        Single out;
        testsupport::LogCapture capture;
        EXPECT_EQ(zulib::readSingle(out, block.data()), c.accepted) << c.what;
        if (c.log.empty())
            EXPECT_TRUE(capture.lines().empty()) << c.what;
        else
        {
            ASSERT_EQ(capture.lines().size(), 1u) << c.what;
            EXPECT_EQ(capture.function(0), "zulib::readSingle") << c.what;
            EXPECT_EQ(capture.message(0), c.log) << c.what;
        }
    }
}

TEST(Single, DecodedFieldValues)
{
    Block block = encode(sampleSingle());
    // 0x7C decodes to pitch bend 12. In byte 17, wheel mode 3 decodes to 1, which shows only bit 5
    // is taken, and keyScaleCurve 6 and lfoShape 2 are read from their own bits.
    block[15] = 0x7C;
    block[17] = 3 << 5 | 6 << 2 | 2;
    block[22] = 0x0F;
    fixChecksum(block);
    Single out;
    // The capture catches the wheel-mode warning, which is not checked here.
    testsupport::LogCapture capture;
    ASSERT_TRUE(zulib::readSingle(out, block.data()));
    EXPECT_EQ(out.pitchBendDepth, 12);
    EXPECT_EQ(out.vibWheelMode, 1);
    EXPECT_EQ(out.keyScaleCurve, 6);
    EXPECT_EQ(out.lfoShape, 2);
    for (bool muted : out.mute)
        EXPECT_TRUE(muted);

    // Wheel mode 2 has bit 5 clear, so it decodes to 0. The same output object is reused, and the
    // second read overwrites it.
    block[17] = 2 << 5;
    fixChecksum(block);
    ASSERT_TRUE(zulib::readSingle(out, block.data()));
    EXPECT_EQ(out.vibWheelMode, 0);
}

// Out-of-range fields (they reach a single through received parameter changes, which store
// several values unchecked) are clamped, so the block stays valid SysEx and decodes again.
TEST(Single, EncoderClampsOutOfRangeFields)
{
    struct Case
    {
        const char* what;
        void (*set)(Single&);
        size_t byte;
        uint8_t written;
    };
    // Each case gives the block byte and the value expected after clamping. Limits seen here: 99
    // for volume, 12 for pitch bend, 127 for coarse, and 100 for most other quantities. Packed
    // fields clamp to the largest value that fits, such as 7 for velCurve in the high nibble of
    // byte 35. Negative values go to 0, and a name byte above 0x7F becomes a space.
    const Case cases[] = {
        {"pitch bend 15", [](Single& s) { s.pitchBendDepth = 15; }, 15, 12},
        {"pitch bend 255", [](Single& s) { s.pitchBendDepth = 255; }, 15, 12},
        {"pitch bend negative", [](Single& s) { s.pitchBendDepth = -3; }, 15, 0},
        {"volume 200", [](Single& s) { s.volume = 200; }, 10, 99},
        {"vibrato depth 255", [](Single& s) { s.vibratoDepth = 255; }, 13, 100},
        {"lfo speed 130", [](Single& s) { s.lfoSpeed = 130; }, 16, 100},
        {"auto-bend time 128", [](Single& s) { s.autoBendTime = 128; }, 19, 100},
        {"poly mode 3", [](Single& s) { s.polyMode = 3; }, 11, 2},
        {"sources 2/4 of 5", [](Single& s) { s.source2or4 = 5; }, 11, 1 << 2},
        {"am values 7 and 200",
         [](Single& s)
         {
             s.ampModS1S2 = 7;
             s.ampModS3S4 = 200;
         },
         11, 2 << 3 | 2 << 5},
        {"lfo shape, curve and wheel mode too large",
         [](Single& s)
         {
             s.lfoShape = 9;
             s.keyScaleCurve = 12;
             s.vibWheelMode = 3;
         },
         17, 3 | 7 << 2 | 1 << 5},
        {"fine 120", [](Single& s) { s.sources[1].fine = 120; }, 23 + 1, 100},
        {"fine negative", [](Single& s) { s.sources[1].fine = -4; }, 23 + 1, 0},
        {"coarse 300", [](Single& s) { s.sources[3].coarse = 300; }, 27 + 3, 127},
        {"vel curve 15", [](Single& s) { s.sources[0].velCurve = 15; }, 35, 7 << 4},
        {"env level 255", [](Single& s) { s.sources[2].envLevel = 255; }, 39 + 2, 100},
        {"key scale to freq 1000", [](Single& s) { s.sources[0].freqKeyScaleToFreq = 1000; }, 83, 100},
        {"name char above 0x7F becomes a space", [](Single& s) { std::strcpy(s.name, "Caf\xE9"); }, 3, ' '},
    };
    // The packed bytes 11, 17 and 35 start at 0, so each case sees only the field it sets.
    Single base = sampleSingle(2);
    base.polyMode = base.source2or4 = base.ampModS1S2 = base.ampModS3S4 = 0;
    base.lfoShape = base.keyScaleCurve = base.vibWheelMode = 0;
    base.sources[0].wave = 0;
    base.sources[0].keyTrack = base.sources[0].vibABend = base.sources[0].pressureToFreq = false;
    base.sources[0].velCurve = 0;
    for (const Case& c : cases)
    {
        Single s = base;
        c.set(s);
        const Block block = encode(s);
        EXPECT_EQ(block[c.byte], c.written) << c.what;
        expectValidSysexData(block);
        Single decoded;
        // Every clamped block must decode again, so no clamped value may lead to a refusal.
        EXPECT_TRUE(zulib::readSingle(decoded, block.data())) << c.what;
    }
}

TEST(Multi, DecodesNameVolumeAndSections)
{
    // A multi block is ten name bytes, the volume at 10, 64 section bytes at 11-74 and the
    // checksum at 75.
    std::array<uint8_t, zulib::MultiBlockSize> block{};
    std::memcpy(block.data(), "Split     ", 10);
    block[10] = 87;
    for (size_t i = 0; i < 64; ++i)
        block[11 + i] = static_cast<uint8_t>(i + 3);
    block[75] = zulib::checksum(block.data(), 75);
    zulib::Multi multi;
    ASSERT_TRUE(zulib::readMulti(multi, block.data()));
    // The trailing spaces of Split are trimmed, as they are for singles.
    EXPECT_STREQ(multi.name, "Split");
    EXPECT_EQ(multi.volume, 87);
    EXPECT_EQ(multi.sectionData[0], 3);
    EXPECT_EQ(multi.sectionData[63], 66);

    const uint8_t good = block[75];
    // Adding 5 and masking keeps the byte at seven bits but breaks the checksum.
    block[75] = static_cast<uint8_t>((good + 5) & 0x7F);
    testsupport::LogCapture capture;
    EXPECT_FALSE(zulib::readMulti(multi, block.data()));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.function(0), "zulib::readMulti");
    EXPECT_EQ(capture.message(0),
              "Invalid checksum, expected " + std::to_string(good) + " but got " + std::to_string(block[75]));
}
