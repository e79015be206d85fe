// The factory bank images as the engine loads them: layout, decoding without complaint, byte-exact
// re-encoding, names the display can show, every field within the range a player can set, and
// the names of banks and locations.

#include "zulib/patch/FactoryBanks.h"
#include "zulib/patch/Parameters.h"
#include "zulib/patch/Single.h"
#include "zulib/patch/Sysex.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using zulib::FactoryBankCount;
using zulib::FactoryBankImageSize;

// The byte lengths of a single dump and a multi dump. Each image holds two single dumps followed
// by one multi dump.
constexpr size_t kSingleDumpSize = 2825;
constexpr size_t kMultiDumpSize = 2441;

// Copies one bank's embedded image out of the table.
std::vector<uint8_t> image(size_t bank)
{
    return std::vector<uint8_t>(zulib::factoryBankImages[bank],
                                zulib::factoryBankImages[bank] + zulib::factoryBankImageSizes[bank]);
}

// Reads the whole file. A file that cannot be opened gives an empty vector, which then fails the
// comparison.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string bankFile(const std::string& directory, size_t bank)
{
    char name[32];
    // For example, bank 3 becomes "/bank03.syx".
    std::snprintf(name, sizeof(name), "/bank%02zu.syx", bank);
    return directory + name;
}

zulib::Sysex readAll()
{
    zulib::Sysex sysex;
    sysex.read(zulib::factoryBankBytes(), zulib::Sysex::AnyChannel);
    return sysex;
}

TEST(FactoryBanks, EveryImageIsThreeDumpsOnChannelZeroInTheInternalLocations)
{
    struct Message
    {
        size_t offset;
        size_t length;
        uint8_t subcommand2;
    };
    // The offsets are 0, 2825 and 5650. The last header byte tells the three messages apart.
    const Message messages[] = {
        {0, kSingleDumpSize, 0x00}, {2825, kSingleDumpSize, 0x20}, {5650, kMultiDumpSize, 0x40}};
    for (size_t bank = 0; bank < FactoryBankCount; ++bank)
    {
        SCOPED_TRACE(bank);
        ASSERT_EQ(zulib::factoryBankImageSizes[bank], FactoryBankImageSize);
        const std::vector<uint8_t> bytes = image(bank);
        for (const Message& m : messages)
        {
            const uint8_t header[] = {0xF0, 0x40, 0x00, 0x21, 0x00, 0x03, 0x00, m.subcommand2};
            EXPECT_EQ(0, std::memcmp(bytes.data() + m.offset, header, sizeof(header))) << m.offset;
            EXPECT_EQ(bytes[m.offset + m.length - 1], 0xF7) << m.offset;
            // Everything between the 0xF0 and the closing 0xF7 must be a MIDI data byte below
            // 0x80.
            for (size_t i = m.offset + 1; i + 1 < m.offset + m.length; ++i)
                ASSERT_LT(bytes[i], 0x80) << "data byte " << i;
        }
    }
}

TEST(FactoryBanks, TheBuildWritesTheEmbeddedImagesAsSysexFiles)
{
    // ORVO_BINARY_DIR is a build-time macro; the files the build wrote must match the embedded
    // bytes exactly.
    for (size_t bank = 0; bank < FactoryBankCount; ++bank)
        EXPECT_EQ(readFile(bankFile(ORVO_BINARY_DIR "/resources/banks", bank)), image(bank)) << bank;
}

// The builder's second stage, given the leveller's measurements, writes the embedded images again.
TEST(FactoryBanks, TheBuilderProducesTheSameBytesOnEveryRun)
{
    // The process id in the directory name keeps runs that happen at the same time apart.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("orvo-banks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    const std::string command = std::string(ORVO_BANK_BUILDER) + " " + directory.string() + " --levels " +
                                ORVO_BINARY_DIR "/resources/banks/levels.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (size_t bank = 0; bank < FactoryBankCount; ++bank)
        EXPECT_EQ(readFile(bankFile(directory.string(), bank)), image(bank)) << bank;
    std::filesystem::remove_all(directory);
}

// Measured levels that would put a single off the volume scale or near full scale stop the
// build, as does a single the measurements leave out.
TEST(FactoryBanks, TheBuilderRefusesLevelsItCannotStore)
{
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("orvo-levels-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    std::ifstream measured(ORVO_BINARY_DIR "/resources/banks/levels.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(measured, line);)
        lines.push_back(line);
    // The file has one line per single, 768 in all.
    ASSERT_EQ(lines.size(), 768u);
    struct Case
    {
        const char* what;
        std::string firstLine; // replaces the line of bank 0, position 0; empty drops it
        int status;
    };
    const Case cases[] = {
        {"as measured", lines[0], 0},
        {"volume above 99", "0 0 100 -24.00 0.3000 -24.00", 1},
        {"hard note near full scale", "0 0 60 -24.00 0.9000 -24.00", 1},
        {"single left out", "", 1},
        {"unreadable line", "0 0 sixty", 1},
    };
    for (const Case& c : cases)
    {
        const std::filesystem::path file = directory / "levels.txt";
        {
            std::ofstream out(file);
            if (!c.firstLine.empty())
                out << c.firstLine << "\n";
            for (size_t i = 1; i < lines.size(); ++i)
                out << lines[i] << "\n";
        }
        const std::string command = std::string(ORVO_BANK_BUILDER) + " " + directory.string() + " --levels " +
                                    file.string() + " 2>/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status == 0 ? 0 : 1, c.status) << c.what;
    }
    std::filesystem::remove_all(directory);
}

TEST(FactoryBanks, AllSinglesAndMultisReadWithoutALogLine)
{
    // Captures any log line emitted while reading, and none may appear.
    testsupport::LogCapture capture;
    zulib::Sysex sysex;
    EXPECT_TRUE(sysex.read(zulib::factoryBankBytes(), zulib::Sysex::AnyChannel));
    EXPECT_EQ(capture.lines(), std::vector<std::string>{});
    ASSERT_EQ(sysex.singles.size(), 768u);
    EXPECT_EQ(sysex.multis.size(), 384u);

    // Bank b's first message fills positions 64b..64b+31: position 64 is the first single of the
    // first ROM card.
    zulib::Sysex card;
    // Read alone, image 1 holds 64 singles. Its first and last singles equal positions 64 and 127
    // of the full read.
    card.read(image(1), zulib::Sysex::AnyChannel);
    ASSERT_EQ(card.singles.size(), 64u);
    EXPECT_EQ(sysex.singles[64], card.singles[0]);
    EXPECT_EQ(sysex.singles[127], card.singles[63]);
}

TEST(FactoryBanks, EverySingleReencodesToItsOwnBlock)
{
    const zulib::Sysex sysex = readAll();
    ASSERT_EQ(sysex.singles.size(), 768u);
    for (size_t p = 0; p < sysex.singles.size(); ++p)
    {
        const std::vector<uint8_t> bytes = image(p / 64);
        // A position below 32 within its bank lies in the first dump, and the rest lie in the
        // second at 2825. Each dump starts with 8 header bytes, then 88-byte blocks follow. For
        // example, position 100 is in bank 1 at 36, which is slot 4 of the second dump, giving
        // offset 2825 + 8 + 352 = 3185.
        const size_t offset = (p % 64 < 32 ? 0 : 2825) + 8 + 88 * (p % 32);
        uint8_t block[zulib::SingleBlockSize];
        ASSERT_TRUE(zulib::writeSingle(block, sysex.singles[p]));
        EXPECT_EQ(0, std::memcmp(block, bytes.data() + offset, sizeof(block))) << "position " << p;
    }
}

TEST(FactoryBanks, NamesAreUniqueInTheirBankAndShownByTheDisplay)
{
    // Besides letters and digits, only these characters count as showable.
    const std::string punctuation = " !\"$%&/()=?.,;:{}\\-+<>|[]'~*";
    const zulib::Sysex sysex = readAll();
    ASSERT_EQ(sysex.singles.size(), 768u);
    for (size_t bank = 0; bank < FactoryBankCount; ++bank)
    {
        std::set<std::string> names;
        for (size_t p = bank * 64; p < bank * 64 + 64; ++p)
        {
            const std::string name = sysex.singles[p].name;
            EXPECT_FALSE(name.empty()) << p;
            EXPECT_TRUE(names.insert(name).second) << "duplicate '" << name << "' at " << p;
            for (char c : name)
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) ||
                            punctuation.find(c) != std::string::npos)
                    << "'" << name << "' at " << p;
        }
    }
    for (const zulib::Multi& m : sysex.multis)
        EXPECT_FALSE(std::string(m.name).empty());
}

TEST(FactoryBanks, EveryFieldLiesWithinTheRangeAPlayerCanSet)
{
    const zulib::Sysex sysex = readAll();
    ASSERT_EQ(sysex.singles.size(), 768u);
    constexpr int kFirstFieldParameter = 10; // 0..9 are the name characters
    constexpr int kLastFieldParameter = 106;
    for (size_t p = 0; p < sysex.singles.size(); ++p)
    {
        const zulib::Single& s = sysex.singles[p];
        // Reads each field parameter through ParameterConverter and checks it against its
        // description's min and max, compared as floats.
        for (int index = kFirstFieldParameter; index <= kLastFieldParameter; ++index)
        {
            int value = 0;
            ASSERT_TRUE(zulib::ParameterConverter::getValue(value, index, s));
            const zulib::ParameterDescription& d = zulib::parameterDescriptions[static_cast<size_t>(index)];
            EXPECT_TRUE(static_cast<float>(value) >= d.min && static_cast<float>(value) <= d.max)
                << s.name << " at " << p << ": " << zulib::parameterIds[static_cast<size_t>(index)] << " = "
                << value;
        }
        // At least one source in use must be able to sound. That means one of 4 sources (or 2
        // without source2or4) that is unmuted and has an envelope level above 0.
        bool heard = false;
        for (size_t i = 0; i < (s.source2or4 ? 4u : 2u); ++i)
            heard = heard || (!s.mute[i] && s.sources[i].envLevel > 0);
        EXPECT_TRUE(heard) << s.name << " at " << p;
    }
}

TEST(FactoryBanks, LocationAndBankNamesFollowThePosition)
{
    struct Case
    {
        uint32_t position;
        const char* location;
        const char* bank;
    };
    const Case cases[] = {
        {0, "IA-1", "Zu Int"},      {7, "IA-8", "Zu Int"},      {8, "IB-1", "Zu Int"},
        {31, "ID-8", "Zu Int"},     {32, "iA-1", "Zu Int"},     {63, "iD-8", "Zu Int"},
        {64, "EA-1", "ROM A1-01"},  {95, "ED-8", "ROM A1-01"},  {100, "eA-5", "ROM A1-01"},
        {127, "eD-8", "ROM A1-01"}, {128, "EA-1", "ROM A1-02"}, {384, "EA-1", "ROM A2-00"},
        {448, "EA-1", "ROM E1-01"}, {576, "EA-1", "ROM J1-01"}, {767, "eD-8", "ROM J1-03"},
        {768, "EA-1", "User"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(zulib::factoryStorageLocationName(c.position), c.location) << c.position;
        EXPECT_EQ(zulib::factoryBankName(c.position), c.bank) << c.position;
    }
}

} // namespace
