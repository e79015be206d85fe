// A damaged bank chunk handed back to the built module through its entry point, as a host does
// when a project file was damaged: the readable groups of 32 singles load at their own places,
// a damaged or missing group keeps what the instance held, and damage before the bank refuses the
// whole chunk. The chunk's singles are renamed first, so every program name tells where it came
// from.

#include "HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace vsttest;
using vst24::PluginRequest;

namespace
{

using Bytes = std::vector<uint8_t>;

constexpr int32_t kPrograms = 768;
constexpr size_t kGroupSize = 32;
constexpr size_t kDumpSize = 2825; // F0, seven header bytes, 32 blocks of 88, F7
constexpr size_t kBlockSize = 88;
constexpr size_t kHeaderSize = 8;

int32_t int32At(const Bytes& chunk, size_t at)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(chunk[at + i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

// Where the dumps begin: after version, settings, values, the record and the two bank fields.
size_t bankStart(const Bytes& chunk)
{
    const size_t settings = static_cast<size_t>(int32At(chunk, 4));
    const size_t values = static_cast<size_t>(int32At(chunk, 8 + settings));
    const size_t record = 12 + settings + 4 * values;
    return record + 4 + static_cast<size_t>(int32At(chunk, record)) + 8;
}

size_t blockAt(const Bytes& chunk, size_t program)
{
    return bankStart(chunk) + (program / kGroupSize) * kDumpSize + kHeaderSize +
           (program % kGroupSize) * kBlockSize;
}

void fixChecksum(Bytes& chunk, size_t block)
{
    unsigned sum = 0xA5;
    for (size_t i = 0; i < kBlockSize - 1; ++i)
        sum += chunk[block + i];
    chunk[block + kBlockSize - 1] = static_cast<uint8_t>(sum & 0x7F);
}

std::string chunkName(int32_t program)
{
    char text[16];
    std::snprintf(text, sizeof text, "Chunk %04d", program);
    return text;
}

// The bank chunk of a fresh instance with every single renamed "Chunk nnnn" after its place.
Bytes renamedChunk()
{
    Bytes chunk = startedOrvo()->getChunk(false);
    for (int32_t p = 0; p < kPrograms; ++p)
    {
        const size_t block = blockAt(chunk, static_cast<size_t>(p));
        const std::string name = chunkName(p);
        std::copy(name.begin(), name.end(), chunk.begin() + static_cast<std::ptrdiff_t>(block));
        fixChecksum(chunk, block);
    }
    return chunk;
}

// The name part of a program name ("IA-1 Chunk 0000" -> "Chunk 0000").
std::string singleName(vst24::HostedPlugin& plugin, int32_t program, bool& found)
{
    const std::string text = plugin.programNameIndexed(program, &found);
    const size_t space = text.find(' ');
    return space == std::string::npos ? std::string() : text.substr(space + 1);
}

} // namespace

TEST(BankChunkDamage, ReadableGroupsLoadInPlaceAndDamagedOnesKeepWhatTheyHeld)
{
    const Bytes good = renamedChunk();
    const size_t bank = bankStart(good);
    ASSERT_GE(good.size(), bank + 24 * kDumpSize);
    const size_t bankEnd = bank + 24 * kDumpSize;

    const auto flipped = [&](size_t at, uint8_t mask)
    {
        Bytes chunk = good;
        chunk[at] ^= mask;
        return chunk;
    };
    const auto cut = [&](size_t size)
    { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    Bytes trailing = good;
    // What other parts of the state may append after the bank: a tuning dump and a message of
    // another manufacturer. Neither is damage.
    const Bytes tuning = {0xF0, 0x7E, 0x00, 0x08, 0x01, 0x00, 0x41, 0x42, 0xF7};
    const Bytes other = {0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7};
    trailing.insert(trailing.end(), tuning.begin(), tuning.end());
    trailing.insert(trailing.end(), other.begin(), other.end());

    struct Case
    {
        const char* name;
        Bytes chunk;
        std::vector<size_t> keptGroups; // groups that keep the instance's singles
        bool refused;
    };
    const std::vector<Case> cases{
        {"one byte in the first dump", flipped(blockAt(good, 5) + 12, 0x01), {0}, false},
        {"one byte in a middle dump", flipped(blockAt(good, 11 * 32 + 20) + 40, 0x04), {11}, false},
        {"one byte in the last dump", flipped(blockAt(good, 767) + 3, 0x02), {23}, false},
        {"a flipped checksum", flipped(blockAt(good, 7 * 32) + kBlockSize - 1, 0x10), {7}, false},
        {"a data byte with its top bit set", flipped(blockAt(good, 300) + 50, 0x80), {9}, false},
        {"the end byte of a dump", flipped(bank + 4 * kDumpSize - 1, 0x01), {3}, false},
        {"the function of a dump", flipped(bank + 15 * kDumpSize + 3, 0x02), {15}, false},
        {"a cut tail", cut(bankEnd - 1000), {23}, false},
        {"a tail cut at the second dump",
         cut(bank + kDumpSize + 10),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
         false},
        {"messages after the bank", trailing, {}, false},
        {"a cut inside the header", cut(300), {}, true},
        {"a cut before the first dump", cut(bank), {}, true},
        {"the current program outside the bank", flipped(bank - 5, 0x40), {}, true},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto plugin = startedOrvo();
        plugin->dispatch(PluginRequest::SetProgram, 0, 3);
        std::vector<std::string> before(kPrograms);
        for (int32_t p = 0; p < kPrograms; ++p)
            before[static_cast<size_t>(p)] = plugin->programNameIndexed(p);
        const Bytes chunkBefore = plugin->getChunk(false);

        const bool accepted = plugin->setChunk(c.chunk, false);
        EXPECT_EQ(accepted, !c.refused);
        if (c.refused)
        {
            EXPECT_EQ(plugin->dispatch(PluginRequest::GetProgram), 3);
            EXPECT_EQ(plugin->getChunk(false), chunkBefore) << "a refused chunk changes nothing";
            continue;
        }

        // The whole bank stays: the chunk the instance gives back is as long as ever.
        EXPECT_EQ(plugin->getChunk(false).size(), good.size());
        EXPECT_EQ(plugin->dispatch(PluginRequest::GetProgram), 0);
        int wrong = 0;
        for (int32_t p = 0; p < kPrograms && wrong < 5; ++p)
        {
            const size_t group = static_cast<size_t>(p) / kGroupSize;
            const bool kept =
                std::find(c.keptGroups.begin(), c.keptGroups.end(), group) != c.keptGroups.end();
            bool found = false;
            const std::string name = singleName(*plugin, p, found);
            const std::string expected =
                kept ? before[static_cast<size_t>(p)].substr(before[static_cast<size_t>(p)].find(' ') + 1)
                     : chunkName(p);
            EXPECT_TRUE(found) << "program " << p;
            if (name != expected)
            {
                ++wrong;
                ADD_FAILURE() << "program " << p << " is \"" << name << "\", expected \"" << expected << "\"";
            }
        }
        EXPECT_EQ(plugin->record().textOverruns, 0);
    }
}

TEST(BankChunkDamage, EachDamagedGroupIsNamedInOneLogLine)
{
    Bytes chunk = renamedChunk();
    const size_t bank = bankStart(chunk);
    chunk[blockAt(chunk, 40) + 2] ^= 0x01;  // group 1
    chunk[blockAt(chunk, 700) + 2] ^= 0x01; // group 21
    chunk.resize(bank + 23 * kDumpSize);    // group 23 missing

    auto plugin = startedOrvo();
    StdoutCapture capture;
    EXPECT_TRUE(plugin->setChunk(chunk, false));
    std::vector<std::string> named;
    for (const std::string& message : capture.messages())
        if (message.rfind("Keeping singles ", 0) == 0)
            named.push_back(message);
    EXPECT_EQ(named, (std::vector<std::string>{
                         "Keeping singles 32 to 63: their dump in the chunk is damaged",
                         "Keeping singles 672 to 703: their dump in the chunk is damaged",
                         "Keeping singles 736 to 767: the chunk ends before their dump",
                     }));
}
