/*
 * Tests the SysEx layer: Sysex::read scans a byte stream for messages and collects singles,
 * multis, requests and parameter changes; readSysex refuses malformed messages; readFile loads
 * bytes from disk; and writeSingles builds dumps of one single or 32 singles. A dump message
 * begins with the eight-byte header F0 40 channel function 00 03 sub1 sub2, carries 88-byte single
 * or 76-byte multi blocks, and ends in F7. Refusals are checked against the exact log text and the
 * reporting function captured by LogCapture.
 */
#include "zulib/patch/Sysex.h"

#include "ByteConcat.h"
#include "LogCapture.h"
#include "PatchTestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using patchtest::sampleSingle;
using zulib::Single;
using zulib::StorageLocation;
using zulib::Sysex;
using Bytes = std::vector<uint8_t>;

namespace
{

// Uses consecutive seeds so that each single in a dump is different.
std::vector<Single> sampleSingles(int count, int seed)
{
    std::vector<Single> singles;
    for (int i = 0; i < count; ++i)
        singles.push_back(sampleSingle(seed + i));
    return singles;
}

// Writes through writeSingles. A refusal becomes a test failure, and whatever was appended is
// returned.
Bytes dump(const std::vector<Single>& singles, uint8_t channel, StorageLocation location, int number)
{
    Bytes out;
    EXPECT_TRUE(Sysex::writeSingles(out, singles, channel, location, number));
    return out;
}

// Builds a complete all-multi dump by hand: function 0x21 and sub2 0x40, then 32 blocks of 76
// bytes and F7, for 8 + 32 * 76 + 1 = 2441 bytes.
Bytes allMultisDump(int seed)
{
    Bytes out = {0xF0, 0x40, 0x00, 0x21, 0x00, 0x03, 0x00, 0x40};
    for (int k = 0; k < 32; ++k)
    {
        uint8_t block[zulib::MultiBlockSize] = {};
        // snprintf writes ten characters plus a terminator at index 10, and the volume byte then
        // overwrites that terminator. For seed 0 and k = 31 the name is Multi 31 followed by two
        // spaces.
        std::snprintf(reinterpret_cast<char*>(block), 11, "Multi %-4d", seed + k);
        block[10] = static_cast<uint8_t>(k * 3);
        for (size_t i = 11; i < 75; ++i)
            block[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(k)) & 0x7F);
        block[75] = zulib::checksum(block, 75);
        out.insert(out.end(), block, block + sizeof(block));
    }
    out.push_back(0xF7);
    return out;
}

using testsupport::concat;

} // namespace

TEST(SysexRead, BankLayoutOfTwoSingleDumpsAndAMultiDump)
{
    const std::vector<Single> low = sampleSingles(32, 0);
    const std::vector<Single> high = sampleSingles(32, 100);
    const Bytes bank =
        concat({dump(low, 0, StorageLocation::I, 0), dump(high, 0, StorageLocation::i, 0), allMultisDump(0)});
    // Each single dump is 32 * 88 + 9 = 2825 bytes. Two of them plus the 2441-byte multi dump give
    // 8091.
    ASSERT_EQ(bank.size(), 8091u);

    Sysex sysex;
    testsupport::LogCapture capture;
    EXPECT_TRUE(sysex.read(bank, Sysex::AnyChannel));
    EXPECT_TRUE(capture.lines().empty());
    ASSERT_EQ(sysex.singles.size(), 64u);
    ASSERT_EQ(sysex.multis.size(), 32u);
    for (size_t k = 0; k < 32; ++k)
    {
        EXPECT_EQ(sysex.singles[k], low[k]) << k;
        // The singles are appended in stream order, so the dump sent to location i fills indices
        // 32 to 63.
        EXPECT_EQ(sysex.singles[32 + k], high[k]) << k;
    }
    // The two trailing spaces are trimmed from the name, and the volume is 31 * 3 = 93.
    EXPECT_STREQ(sysex.multis[31].name, "Multi 31");
    EXPECT_EQ(sysex.multis[31].volume, 93);
    // location holds the sub2 byte of the last dump read, and for the multi dump that is 0x40.
    EXPECT_EQ(sysex.location, 0x40); // the multi dump was the last one read
}

TEST(SysexRead, SingleDumpRoundTripsThroughAFile)
{
    const Single original = sampleSingle(7);
    Bytes message;
    ASSERT_TRUE(Sysex::writeSingles(message, original, 0, StorageLocation::i, 45));
    // One single needs the 8 header bytes, 88 block bytes and F7: 97 in total.
    ASSERT_EQ(message.size(), 97u);

    // The process id in the name keeps test runs that happen at the same time from sharing the
    // file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("orvo_patch_roundtrip_" + std::to_string(::getpid()) + ".syx");
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(message.data(), 1, message.size(), file), message.size());
        std::fclose(file);
    }
    Bytes fromFile = {1, 2, 3}; // replaced, not appended to
    ASSERT_TRUE(Sysex::readFile(fromFile, path.string()));
    std::filesystem::remove(path);
    EXPECT_EQ(fromFile, message);

    Sysex sysex;
    ASSERT_TRUE(sysex.read(fromFile, Sysex::AnyChannel));
    ASSERT_EQ(sysex.singles.size(), 1u);
    EXPECT_EQ(sysex.singles[0], original);
    // Location i with number 45 is reported as 45. Intern numbers are used as they are.
    EXPECT_EQ(sysex.location, 45);
}

TEST(SysexRead, MissingFileIsLogged)
{
    testsupport::LogCapture capture;
    Bytes out = {9};
    EXPECT_FALSE(Sysex::readFile(out, "/nonexistent/orvo/bank.syx"));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.function(0), "zulib::Sysex::readFile");
    // Only the opening failure is logged, and the path is included in the message.
    EXPECT_EQ(capture.message(0), "Failed to open file /nonexistent/orvo/bank.syx");
}

TEST(SysexRead, ChannelFilter)
{
    const Bytes message = dump({sampleSingle(1)}, 5, StorageLocation::I, 3);
    {
        Sysex sysex;
        testsupport::LogCapture capture;
        // A concrete filter that does not match refuses the message and logs both the expected and
        // the actual channel.
        EXPECT_FALSE(sysex.read(message, 3));
        EXPECT_TRUE(sysex.singles.empty());
        EXPECT_EQ(capture.messages(),
                  std::vector<std::string>{"Skipping read, expected channel 3 but sysex has 5"});
        EXPECT_EQ(capture.function(0), "zulib::Sysex::readSysex");
    }
    // Filter 5 matches. 16, like AnyChannel, lets channel 5 through.
    for (uint8_t filter : {uint8_t{5}, uint8_t{16}, Sysex::AnyChannel})
    {
        Sysex sysex;
        EXPECT_TRUE(sysex.read(message, filter)) << int{filter};
        EXPECT_EQ(sysex.singles.size(), 1u);
        // The channel of an accepted message is recorded.
        EXPECT_EQ(sysex.channel, 5);
    }
}

// Every refusal of the reader, with its exact text. The messages are read through readSysex
// with their own length, from a buffer that continues with bytes that would make a longer
// read succeed, so a reader looking past the end would accept them.
TEST(SysexRead, RefusalsOfOneMessage)
{
    struct Case
    {
        const char* what;
        Bytes message;
        size_t length;
        uint8_t filter;
        std::string log;
    };
    const Bytes request = {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0xF7};
    const Bytes change = {0xF0, 0x40, 0x00, 0x10, 0x00, 0x03, 0x23, 0x05, 0x10, 0xF7};
    Bytes header = {0xF0, 0x40, 0x00, 0x20, 0x00, 0x03, 0x00, 0x00};
    // Starts from a valid 97-byte dump and breaks one byte, so each case fails for one reason
    // only.
    auto with = [&](size_t byte, uint8_t value)
    {
        Bytes m = dump({sampleSingle(2)}, 0, StorageLocation::I, 0);
        m[byte] = value;
        return m;
    };
    // The length rules: at least 4 bytes to reach the function, 8 for a full header, and 10 for a
    // parameter change. The case of channel 0x7F with filter 3 shows that an invalid channel is
    // reported as such, not skipped as a channel mismatch.
    const Case cases[] = {
        {"empty", request, 0, 255, "Sysex message too short, needs at least 4 bytes but got 0"},
        {"three bytes", request, 3, 255, "Sysex message too short, needs at least 4 bytes but got 3"},
        {"no F0", with(0, 0xF1), 97, 255, "Not a sysex message"},
        {"manufacturer 0x41", with(1, 0x41), 97, 255, "Sysex from wrong manufacturer"},
        {"channel 16", with(2, 16), 97, 255, "Invalid channel number 16, expected 0-15"},
        {"channel 0x7F", with(2, 0x7F), 97, 3, "Invalid channel number 127, expected 0-15"},
        {"request cut after byte 6", request, 7, 255,
         "Sysex message too short, needs at least 8 bytes but got 7"},
        {"group 1", with(4, 1), 97, 255, "Expected group to be 0x00 (Synthesizer group) but got 1"},
        {"machine ID 4", with(5, 4), 97, 255, "Expected machine ID to be 0x03 but got 4"},
        {"parameter change without value", change, 8, 255,
         "Sysex message too short, needs at least 10 bytes but got 8"},
        {"parameter change without F7", change, 9, 255,
         "Sysex message too short, needs at least 10 bytes but got 9"},
        {"dump subcommand 1 of 2", with(6, 2), 97, 255,
         "Expected subcommand 1 to be 0=intern or 1=extern but got 2"},
        {"all dump subcommand 2 of 0x10",
         [&]
         {
             // Function 0x21 with sub2 0x10 is refused, while a 0x20 single dump accepts 0x10 as a
             // preset number.
             Bytes m = with(3, 0x21);
             m[7] = 0x10;
             return m;
         }(),
         97, 255, "Invalid subcommand 2, needs to be 00h, 20h or 40h but got 16"},
        {"unknown function 0x30", with(3, 0x30), 97, 255,
         "Invalid function, expected all block data dump (21h) or single block data dump (20h) but got 48"},
        {"reply function 0x40", with(3, 0x40), 97, 255,
         "Invalid function, expected all block data dump (21h) or single block data dump (20h) but got 64"},
    };
    for (const Case& c : cases)
    {
        Sysex sysex;
        testsupport::LogCapture capture;
        EXPECT_FALSE(sysex.readSysex(c.message.data(), c.length, c.filter)) << c.what;
        ASSERT_EQ(capture.lines().size(), 1u) << c.what;
        EXPECT_EQ(capture.function(0), "zulib::Sysex::readSysex") << c.what;
        EXPECT_EQ(capture.message(0), c.log) << c.what;
        // A refused message must add nothing to any of the result lists.
        EXPECT_TRUE(sysex.singles.empty() && sysex.singleRequests.empty() && sysex.parameterChanges.empty())
            << c.what;
    }
}

TEST(SysexRead, MachineIdRequestNeedsOnlyFourBytes)
{
    // Function 0x60 needs only the channel and the function. Four bytes are enough with or without
    // F7.
    for (const Bytes& message : {Bytes{0xF0, 0x40, 0x00, 0x60, 0xF7}, Bytes{0xF0, 0x40, 0x09, 0x60}})
    {
        Sysex sysex;
        EXPECT_TRUE(sysex.readSysex(message.data(), message.size(), Sysex::AnyChannel));
        EXPECT_TRUE(sysex.machineIdRequested);
        // The channel byte of the request is recorded, here 0 and then 9.
        EXPECT_EQ(sysex.channel, message[2]);
    }
}

TEST(SysexRead, RequestsAndParameterChanges)
{
    // Requests use function 0x00, with sub1 0 for intern or 1 for extern and sub2 the number.
    // Extern single 5 becomes 5 + 64 = 69, and the extern request with sub2 0x46 = 70 goes to
    // multiRequests as 102, which is 70 + 32.
    const Bytes stream = {
        0xF0, 0x40, 0x02, 0x00, 0x00, 0x03, 0x01, 0x05, 0xF7,       // extern single 5 -> 69
        0xF0, 0x40, 0x02, 0x00, 0x00, 0x03, 0x00, 0x3F, 0xF7,       // intern single 63
        0xF0, 0x40, 0x02, 0x00, 0x00, 0x03, 0x01, 0x46, 0xF7,       // multi 70 extern -> 102
        0xF0, 0x40, 0x02, 0x10, 0x00, 0x03, 0x23, 0x05, 0x10, 0xF7, // wave of S3 = 0x90
        0xF0, 0x40, 0x02, 0x10, 0x00, 0x03, 0x03, 0x06, 0x7F, 0xF7, // volume, source bits 3 ignored
    };
    Sysex sysex;
    // Every message in the stream carries channel 2, so the filter accepts all of them.
    ASSERT_TRUE(sysex.read(stream, 2));
    EXPECT_EQ(sysex.singleRequests, (std::vector<uint32_t>{69, 63}));
    EXPECT_EQ(sysex.multiRequests, (std::vector<uint32_t>{102}));
    ASSERT_EQ(sysex.parameterChanges.size(), 2u);
    // In a parameter change, byte 6 is the parameter number: 0x23 = 35. Byte 7 0x05 gives source 2
    // and adds 0x80 to 0x10 for a value of 144. Byte 7 0x06 gives source 3 with no high bit.
    EXPECT_EQ(sysex.parameterChanges[0].number, 35);
    EXPECT_EQ(sysex.parameterChanges[0].source, 2);
    EXPECT_EQ(sysex.parameterChanges[0].value, 144);
    EXPECT_EQ(sysex.parameterChanges[1].number, 3);
    EXPECT_EQ(sysex.parameterChanges[1].source, 3);
    EXPECT_EQ(sysex.parameterChanges[1].value, 0x7F);

    Single single = sampleSingle();
    // Applying the decoded change sets the wave of source index 2 to 144.
    ASSERT_TRUE(zulib::applyParameterChange(single, sysex.parameterChanges[0]));
    EXPECT_EQ(single.sources[2].wave, 144);
}

TEST(SysexRead, DumpEdgeCases)
{
    Bytes three = dump(sampleSingles(32, 3), 0, StorageLocation::I, 0);
    // The 8 header bytes and two 88-byte blocks lead to the third block, whose checksum is its
    // byte 87. Flipping bit 0 keeps that byte at seven bits.
    three[8 + 88 * 2 + 87] ^= 0x01; // third single's checksum
    {
        Sysex sysex;
        testsupport::LogCapture capture;
        EXPECT_FALSE(sysex.read(three, Sysex::AnyChannel));
        // Reading stops at the bad block: the two blocks before it are kept, none after it, and
        // read reports failure.
        ASSERT_EQ(sysex.singles.size(), 2u);
        // The second block was written from seed 3 + 1.
        EXPECT_EQ(sysex.singles[1], sampleSingle(4));
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.function(0), "zulib::readSingle");
    }
    {
        // Function 0x20 with subcommand 2 of 0x10 is an ordinary single dump at number 16;
        // extern numbers count from 64.
        Bytes single = dump({sampleSingle(9)}, 0, StorageLocation::E, 16);
        EXPECT_EQ(single[6], 1);
        EXPECT_EQ(single[7], 0x10);
        Sysex sysex;
        EXPECT_TRUE(sysex.read(single, Sysex::AnyChannel));
        EXPECT_EQ(sysex.singles.size(), 1u);
        // Extern numbers are offset by 64: 16 + 64 = 80.
        EXPECT_EQ(sysex.location, 80);
    }
    {
        // A one-multi dump sent as function 0x20 is too short for a single block: nothing read.
        Bytes multi = allMultisDump(0);
        // Keeps the header and the first multi block, then closes with F7, 85 bytes in all.
        multi.resize(8 + 76);
        multi.push_back(0xF7);
        multi[3] = 0x20;
        multi[7] = 0x00;
        ASSERT_EQ(multi.size(), 85u);
        Sysex sysex;
        // The message itself is accepted, so read returns true, but 76 bytes hold no 88-byte
        // single, so nothing is stored.
        EXPECT_TRUE(sysex.read(multi, Sysex::AnyChannel));
        EXPECT_TRUE(sysex.singles.empty());
        EXPECT_TRUE(sysex.multis.empty());
    }
}

TEST(SysexRead, ScanSkipsNoiseUnclosedMessagesAndContinuesAfterFailures)
{
    const Bytes good = dump({sampleSingle(1)}, 0, StorageLocation::I, 1);
    Bytes bad = good;
    bad[1] = 0x41;
    // Bytes before an F0 and between messages are skipped. The bad message is logged and scanning
    // resumes at the next F0. The trailing F0 40 00 has no F7 and is dropped without a log line.
    const Bytes stream = concat({{0x00, 0x7F, 0xF7}, bad, {0x12}, good, {0xF0, 0x40, 0x00}});
    Sysex sysex;
    testsupport::LogCapture capture;
    // One accepted message is enough for read to return true.
    EXPECT_TRUE(sysex.read(stream, Sysex::AnyChannel));
    EXPECT_EQ(sysex.singles.size(), 1u);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Sysex from wrong manufacturer"});

    Sysex onlyBad;
    // With no accepted message read returns false. That holds for a stream of a bad message and an
    // unclosed F0, and for empty input.
    EXPECT_FALSE(onlyBad.read(concat({bad, {0xF0}}), Sysex::AnyChannel));
    EXPECT_FALSE(onlyBad.read(Bytes{}, Sysex::AnyChannel));
}

TEST(SysexRead, ClearResetsEverything)
{
    Sysex sysex;
    // The stream fills every result: a single dump, a multi dump, a 0x60 machine ID request, a
    // request for 0x44 = 68 that lands among the multi requests, a request for single 4, and a
    // parameter change.
    sysex.read(concat({dump({sampleSingle(1)}, 4, StorageLocation::i, 40), allMultisDump(0),
                       Bytes{0xF0, 0x40, 0x04, 0x60, 0xF7},
                       Bytes{0xF0, 0x40, 0x04, 0x00, 0x00, 0x03, 0x00, 0x44, 0xF7},
                       Bytes{0xF0, 0x40, 0x04, 0x00, 0x00, 0x03, 0x00, 0x04, 0xF7},
                       Bytes{0xF0, 0x40, 0x04, 0x10, 0x00, 0x03, 0x03, 0x00, 0x10, 0xF7}}),
               Sysex::AnyChannel);
    ASSERT_FALSE(sysex.singles.empty() || sysex.multis.empty() || sysex.singleRequests.empty() ||
                 sysex.multiRequests.empty() || sysex.parameterChanges.empty());
    // Besides the lists, clear also puts location and channel back to 0 and machineIdRequested to
    // false.
    sysex.clear();
    EXPECT_TRUE(sysex.singles.empty() && sysex.multis.empty() && sysex.singleRequests.empty() &&
                sysex.multiRequests.empty() && sysex.parameterChanges.empty());
    EXPECT_EQ(sysex.location, 0);
    EXPECT_EQ(sysex.channel, 0);
    EXPECT_FALSE(sysex.machineIdRequested);
}

TEST(SysexWrite, DumpHeaders)
{
    struct Case
    {
        const char* what;
        int count;
        uint8_t channel;
        StorageLocation location;
        int number;
        uint8_t function, sub1, sub2;
    };
    // Dumps of one single use function 0x20, with sub1 0 for I/i and 1 for E/e and sub2 the
    // number. Dumps of 32 singles use 0x21, with sub2 0x00 for I/E and 0x20 for i/e, and ignore
    // the number, as the 99 in the all-I case shows.
    const Case cases[] = {
        {"one intern low", 1, 0, StorageLocation::I, 0, 0x20, 0, 0},
        {"one intern high", 1, 3, StorageLocation::i, 63, 0x20, 0, 63},
        {"one extern", 1, 15, StorageLocation::E, 31, 0x20, 1, 31},
        {"one extern high", 1, 0, StorageLocation::e, 32, 0x20, 1, 32},
        {"all I", 32, 0, StorageLocation::I, 99, 0x21, 0, 0x00},
        {"all i", 32, 0, StorageLocation::i, 0, 0x21, 0, 0x20},
        {"all E", 32, 1, StorageLocation::E, 0, 0x21, 1, 0x00},
        {"all e", 32, 0, StorageLocation::e, 0, 0x21, 1, 0x20},
    };
    for (const Case& c : cases)
    {
        const Bytes out = dump(sampleSingles(c.count, 0), c.channel, c.location, c.number);
        // 88 bytes per single, plus the 8-byte header and F7.
        ASSERT_EQ(out.size(), 88u * static_cast<size_t>(c.count) + 9) << c.what;
        const Bytes header = {0xF0, 0x40, c.channel, c.function, 0x00, 0x03, c.sub1, c.sub2};
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), header) << c.what;
        EXPECT_EQ(out.back(), 0xF7) << c.what;
        // F0 and F7 are the only bytes allowed above 0x7F.
        for (size_t i = 1; i + 1 < out.size(); ++i)
            ASSERT_LE(out[i], 0x7F) << c.what << " byte " << i;
    }
}

TEST(SysexWrite, Refusals)
{
    struct Case
    {
        const char* what;
        int count;
        StorageLocation location;
        int number;
        std::string function;
        std::string log;
    };
    const std::string writer = "zulib::Sysex::writeSingles";
    const std::string rule = "zulib::verifySingleNumberAgainstStorageLocation";
    // Only counts 1 and 32 are written. 0 to 31 other than 1 and more than 32 get different
    // messages. The number must be 0-63 and is then checked against the location by
    // verifySingleNumberAgainstStorageLocation, which logs under its own name.
    const Case cases[] = {
        {"no single", 0, StorageLocation::I, 0, writer, "Either decide to store 32 presets or 1 preset"},
        {"two singles", 2, StorageLocation::I, 0, writer, "Either decide to store 32 presets or 1 preset"},
        {"31 singles", 31, StorageLocation::I, 0, writer, "Either decide to store 32 presets or 1 preset"},
        {"33 singles", 33, StorageLocation::I, 0, writer, "Too many singles for one command"},
        {"number 64", 1, StorageLocation::i, 64, writer, "Preset number needs to be within range 0-63"},
        {"number -1", 1, StorageLocation::I, -1, writer, "Preset number needs to be within range 0-63"},
        {"number 40 in I", 1, StorageLocation::I, 40, rule,
         "If single number is >= 32, storage location needs to be i or e"},
        {"number 5 in i", 1, StorageLocation::i, 5, rule,
         "If single number is < 32, storage location needs to be I or E"},
    };
    for (const Case& c : cases)
    {
        Bytes out;
        testsupport::LogCapture capture;
        EXPECT_FALSE(Sysex::writeSingles(out, sampleSingles(c.count, 0), 0, c.location, c.number)) << c.what;
        ASSERT_EQ(capture.lines().size(), 1u) << c.what;
        EXPECT_EQ(capture.function(0), c.function) << c.what;
        EXPECT_EQ(capture.message(0), c.log) << c.what;
    }
}

TEST(StorageLocationRule, NumbersAndLetters)
{
    struct Case
    {
        StorageLocation location;
        int number;
        bool ok;
    };
    const Case cases[] = {
        {StorageLocation::I, 0, true},   {StorageLocation::E, 31, true},  {StorageLocation::i, 31, false},
        {StorageLocation::e, 0, false},  {StorageLocation::i, 32, true},  {StorageLocation::e, 63, true},
        {StorageLocation::I, 32, false}, {StorageLocation::E, 63, false},
    };
    for (const Case& c : cases)
    {
        testsupport::LogCapture capture;
        EXPECT_EQ(zulib::verifySingleNumberAgainstStorageLocation(c.location, c.number), c.ok) << c.number;
        // A refusal logs exactly one line, and an acceptance logs none.
        EXPECT_EQ(capture.lines().size(), c.ok ? 0u : 1u);
    }
}
