// Builds the twelve factory bank images: for each bank two dumps of 32 singles (locations I and
// i) and one dump of 32 multis, 8,091 bytes, written as bank00.syx ... bank11.syx into the
// directory given on the command line. Before writing, every patch is volume-staged and checked;
// a patch that breaks a rule stops the build with a message naming it. With `--levels <file>` the
// volumes come from the leveller's measurements instead of the design estimate.

#include "Banks.h"
#include "Loudness.h"
#include "Voicing.h"

#include "zulib/patch/Single.h"
#include "zulib/patch/Sysex.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using banks::Patch;

constexpr size_t kImageSize = 8091;
constexpr int kMultisPerBank = 32;
constexpr int kLongestRelease = 75; // about 7.5 s

// The characters the instrument's display can draw, besides letters and digits.
constexpr const char* kDisplayPunctuation = " !\"$%&/()=?.,;:{}\\-+<>|[]'~*";

bool displayable(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr(kDisplayPunctuation, c) != nullptr;
}

struct Failures
{
    int count = 0;
    void add(int bank, int position, const std::string& name, const std::string& what)
    {
        std::cerr << "bank " << bank << " position " << position << " '" << name << "': " << what << "\n";
        ++count;
    }
};

void checkPatch(Failures& failures, int bank, int position, const Patch& p)
{
    const auto fail = [&](const std::string& what) { failures.add(bank, position, p.name, what); };
    if (p.name.empty() || p.name.size() > zulib::SingleNameLength)
        fail("name must have 1 to 10 characters");
    for (char c : p.name)
        if (!displayable(c))
            fail(std::string("character the display cannot show: ") + c);
    if (!banks::hasAudibleSource(p))
        fail("no source is heard at note 60");
    const double peak = banks::estimatedPeak(p, 60, 100);
    if (peak > 0.45)
        fail("too loud: " + std::to_string(peak));
    for (int i = 0; i < (p.four ? 4 : 2); ++i)
        if (p.src[static_cast<size_t>(i)].release > kLongestRelease)
            fail("release above " + std::to_string(kLongestRelease));
}

// Multis are not played; each carries a name and eight sections that point at singles of its
// own bank: a bass split in the first half, a layer of two neighbours in the second.
void writeMultiBlock(uint8_t* block, int k)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%s %02d", k < 16 ? "Split" : "Layer", k % 16 + 1);
    std::memset(block, ' ', zulib::SingleNameLength);
    std::memcpy(block, name, std::strlen(name));
    block[10] = 80; // volume
    for (int section = 0; section < 8; ++section)
    {
        uint8_t* s = block + 11 + section * 8;
        const bool active = section < 2;
        s[0] = static_cast<uint8_t>((k * 2 + section) % 64);            // single number
        s[1] = static_cast<uint8_t>(k < 16 && section == 1 ? 54 : 0);   // lowest key
        s[2] = static_cast<uint8_t>(k < 16 && section == 0 ? 53 : 127); // highest key
        s[3] = 0;                                                       // receive channel
        s[4] = static_cast<uint8_t>(active ? 90 : 0);                   // level
        s[5] = 24;                                                      // transpose, 24 = none
        s[6] = 50;                                                      // fine tune, 50 = none
        s[7] = 0;                                                       // output flags
    }
    block[zulib::MultiBlockSize - 1] = zulib::checksum(block, zulib::MultiBlockSize - 1);
}

void appendMultiDump(std::vector<uint8_t>& out)
{
    const uint8_t header[] = {0xF0, 0x40, 0x00, 0x21, 0x00, 0x03, 0x00, 0x40};
    out.insert(out.end(), std::begin(header), std::end(header));
    for (int k = 0; k < kMultisPerBank; ++k)
    {
        uint8_t block[zulib::MultiBlockSize];
        writeMultiBlock(block, k);
        out.insert(out.end(), block, block + zulib::MultiBlockSize);
    }
    out.push_back(0xF7);
}

bool buildImage(std::vector<uint8_t>& image, const std::vector<zulib::Single>& singles)
{
    image.clear();
    std::vector<uint8_t> dump;
    const std::vector<zulib::Single> low(singles.begin(), singles.begin() + 32);
    const std::vector<zulib::Single> high(singles.begin() + 32, singles.end());
    if (!zulib::Sysex::writeSingles(dump, low, 0, zulib::StorageLocation::I, 0))
        return false;
    image.insert(image.end(), dump.begin(), dump.end());
    if (!zulib::Sysex::writeSingles(dump, high, 0, zulib::StorageLocation::i, 32))
        return false;
    image.insert(image.end(), dump.begin(), dump.end());
    appendMultiDump(image);
    return image.size() == kImageSize;
}

// The leveller's measured volume of one single, and what it measured there.
struct MeasuredLevel
{
    int volume = 0;
    double lufs = 0;
    double peak = 0;
};

using Levels = std::map<std::pair<int, int>, MeasuredLevel>;

// Reads "<bank> <position> <volume> <lufs> <peak> ..." lines; false when a line is unreadable.
bool readLevels(const std::string& path, Levels& levels)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        int bank = 0, position = 0;
        MeasuredLevel level;
        if (std::sscanf(line.c_str(), "%d %d %d %lf %lf", &bank, &position, &level.volume, &level.lufs,
                        &level.peak) != 5)
            return false;
        levels[{bank, position}] = level;
    }
    return in.eof() && !levels.empty();
}

// A measured level must lie on the volume scale and keep a hard-struck note clear of full scale.
void checkLevel(Failures& failures, int bank, int position, const Patch& p, const MeasuredLevel* level)
{
    if (!level)
        failures.add(bank, position, p.name, "no measured level");
    else if (level->volume < 0 || level->volume > 99)
        failures.add(bank, position, p.name, "measured volume outside 0..99");
    else if (level->peak > 0.75)
        failures.add(bank, position, p.name, "too loud when struck hard: " + std::to_string(level->peak));
}

// The sound of a single without its name, to find two singles that would play the same.
std::vector<uint8_t> soundKey(zulib::Single single)
{
    std::memset(single.name, 0, sizeof(single.name));
    uint8_t block[zulib::SingleBlockSize];
    zulib::writeSingle(block, single);
    return std::vector<uint8_t>(block + zulib::SingleNameLength, block + zulib::SingleBlockSize - 1);
}

} // namespace

int main(int argc, char** argv)
{
    const bool list = argc == 3 && std::string(argv[2]) == "--list";
    const bool levelled = argc == 4 && std::string(argv[2]) == "--levels";
    if (argc != 2 && !list && !levelled)
    {
        std::cerr << "usage: orvo_bank_builder <output directory> [--list | --levels <file>]\n";
        return 2;
    }
    const std::string directory = argv[1];
    Failures failures;
    Levels levels;
    if (levelled && !readLevels(argv[3], levels))
    {
        std::cerr << "cannot read the measured levels in " << argv[3] << "\n";
        return 1;
    }
    std::set<std::vector<uint8_t>> sounds;

    for (int bank = 0; bank < banks::kBankCount; ++bank)
    {
        std::vector<Patch> patches = bank == 0 ? banks::zuIntBank() : banks::romBank(bank);
        if (patches.size() != static_cast<size_t>(banks::kSinglesPerBank))
        {
            failures.add(bank, 0, "", "bank holds " + std::to_string(patches.size()) + " singles, not 64");
            continue;
        }
        std::set<std::string> names;
        std::vector<zulib::Single> singles;
        for (int position = 0; position < banks::kSinglesPerBank; ++position)
        {
            Patch p = banks::stageVolume(banks::finish(patches[static_cast<size_t>(position)]));
            checkPatch(failures, bank, position, p);
            if (levelled)
            {
                const auto found = levels.find({bank, position});
                const MeasuredLevel* level = found == levels.end() ? nullptr : &found->second;
                checkLevel(failures, bank, position, p, level);
                if (level)
                    p.volume = level->volume;
            }
            if (list)
                std::printf("%2d %2d %-10s vol %2d peak %.3f\n", bank, position, p.name.c_str(), p.volume,
                            banks::estimatedPeak(p, 60, 100));
            if (!names.insert(p.name).second)
                failures.add(bank, position, p.name, "name used twice in the bank");
            singles.push_back(banks::toSingle(p));
            if (!sounds.insert(soundKey(singles.back())).second)
                failures.add(bank, position, p.name, "sounds exactly like an earlier single");
        }
        std::vector<uint8_t> image;
        if (!buildImage(image, singles))
        {
            failures.add(bank, 0, "", "image could not be encoded");
            continue;
        }
        char file[32];
        std::snprintf(file, sizeof(file), "/bank%02d.syx", bank);
        std::ofstream out(directory + file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        if (!out)
            failures.add(bank, 0, "", "could not write " + directory + file);
    }
    if (failures.count > 0)
    {
        std::cerr << failures.count << " problems in the factory banks\n";
        return 1;
    }
    return 0;
}
