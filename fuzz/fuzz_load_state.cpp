// Feeds damaged host chunks to the engine's state restore. A real chunk saved by the engine is
// the starting point, because arbitrary bytes almost never get past the header: the input
// chooses where the chunk is cut and which bytes are overwritten. An input whose first byte is
// odd is also tried as a chunk of its own. Whatever is accepted must render and save again.
//
// Every restore must keep the bank whole: either the chunk is refused and nothing changed, or the
// bank holds its 768 singles, every group of 32 whose dump the input left untouched holds what
// the chunk stored there, and every other group holds either what it held before or exactly what
// its own dump in the chunk reads as. Every single's name is terminated.

#include "zulib/engine/Engine.h"
#include "zulib/patch/Sysex.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr size_t kBankSize = 768;
constexpr size_t kGroupSize = 32;
constexpr size_t kDumpSize = 2825;

class SilentListener : public zulib::IEngineListener
{
public:
    void onCurrentSingleChanged(int) override {}
    void onSingleModified(int) override {}
    void onCurrentSingleParametersChanged(int) override {}
    void sendSysex(const zulib::MidiEvent&) override {}
    void onSinglesReplaced(int, int) override {}
    void getAdditionalState(std::vector<uint8_t>& out) override { out.assign(20, 7); }
    void setAdditionalState(const std::vector<uint8_t>&) override {}
};

uint32_t readU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

std::vector<zulib::Single> bankOf(const zulib::Engine& engine)
{
    std::vector<zulib::Single> bank;
    for (uint32_t i = 0; i < engine.singleCount(); ++i)
        bank.push_back(engine.single(i));
    return bank;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Where the dumps of a chunk begin, read from its header as the engine does; 0 when it has none.
size_t bankStartOf(const std::vector<uint8_t>& chunk)
{
    size_t position = 0;
    int64_t field = 0;
    const auto next = [&]
    {
        if (chunk.size() < position + 4)
            return false;
        field = static_cast<int32_t>(readU32(chunk.data() + position));
        position += 4;
        return true;
    };
    if (!next() || (field != 1 && field != 2))
        return 0;
    const bool withBlob = field == 2;
    if (!next() || field < 0)
        return 0;
    position += static_cast<size_t>(field); // settings
    if (!next() || field < 0)
        return 0;
    position += 4 * static_cast<size_t>(field); // values
    if (withBlob && (!next() || field < 0))
        return 0;
    if (withBlob)
        position += static_cast<size_t>(field);
    position += 8; // current single and count
    return position <= chunk.size() ? position : 0;
}

bool sameGroup(const std::vector<zulib::Single>& a, const std::vector<zulib::Single>& b, size_t group)
{
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(group * kGroupSize),
                      a.begin() + static_cast<std::ptrdiff_t>((group + 1) * kGroupSize),
                      b.begin() + static_cast<std::ptrdiff_t>(group * kGroupSize));
}

// What a plain reader makes of the bytes where group g's dump belongs, if they are a whole dump.
bool groupAsStored(const std::vector<uint8_t>& chunk, size_t bankStart, size_t group,
                   std::vector<zulib::Single>& out)
{
    const size_t start = bankStart + group * kDumpSize;
    if (chunk.size() < start + kDumpSize)
        return false;
    zulib::Sysex reader;
    reader.readSysex(chunk.data() + start, kDumpSize, zulib::Sysex::AnyChannel);
    out = reader.singles;
    return out.size() == kGroupSize;
}

// Restores the chunk and checks the bank against what was there before. With the undamaged chunk
// and its bank known, groups whose dump bytes were left alone at their place must load exactly.
void restoreAndPlay(zulib::Engine& engine, const std::vector<uint8_t>& chunk,
                    const std::vector<uint8_t>* original, const std::vector<zulib::Single>* originalBank)
{
    const std::vector<zulib::Single> before = bankOf(engine);
    const bool accepted = engine.loadState(chunk);
    const std::vector<zulib::Single> after = bankOf(engine);
    check(after.size() == kBankSize);
    for (const zulib::Single& single : after)
        check(std::memchr(single.name, 0, sizeof single.name) != nullptr);
    if (!accepted)
    {
        check(after == before);
        return;
    }

    const size_t bankStart = bankStartOf(chunk);
    check(bankStart > 0);
    const bool inPlace = original != nullptr && bankStart == bankStartOf(*original);
    for (size_t g = 0; g < kBankSize / kGroupSize; ++g)
    {
        const size_t start = bankStart + g * kDumpSize;
        const bool untouched = inPlace && chunk.size() >= start + kDumpSize &&
                               std::equal(chunk.begin() + static_cast<std::ptrdiff_t>(start),
                                          chunk.begin() + static_cast<std::ptrdiff_t>(start + kDumpSize),
                                          original->begin() + static_cast<std::ptrdiff_t>(start));
        if (untouched)
        {
            check(sameGroup(after, *originalBank, g));
            continue;
        }
        if (sameGroup(after, before, g))
            continue;
        // Loaded: then only from its own place, as the dump there reads.
        std::vector<zulib::Single> stored;
        check(groupAsStored(chunk, bankStart, g, stored));
        check(std::equal(stored.begin(), stored.end(),
                         after.begin() + static_cast<std::ptrdiff_t>(g * kGroupSize)));
    }

    float left[64];
    float right[64];
    float* outputs[2] = {left, right};
    std::vector<zulib::MidiEvent> events(1);
    events[0].status = 0x90;
    events[0].data1 = 60;
    events[0].data2 = 100;
    engine.process(outputs, 64, events);
    std::vector<uint8_t> saved;
    engine.saveState(saved);
    if (saved.empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentListener listener;
    static zulib::Engine engine(listener);
    // The chunk holds a bank that differs from the factory bank in every single (each moved one
    // group on), so a group that loads can be told from one that kept the factory content.
    static std::vector<zulib::Single> originalBank;
    static std::vector<uint8_t> factory;
    static const std::vector<uint8_t> original = [&]
    {
        engine.setHostSampleRate(49920.0f);
        engine.saveState(factory);
        const std::vector<zulib::Single> bank = bankOf(engine);
        for (uint32_t i = 0; i < kBankSize; ++i)
            engine.storeSingle(i, bank[(i + kGroupSize) % kBankSize]);
        originalBank = bankOf(engine);
        std::vector<uint8_t> chunk;
        engine.saveState(chunk);
        return chunk;
    }();

    if (size < 8)
        return 0;
    // Every input starts from the factory bank, which differs from the chunk's in every group.
    if (!engine.loadState(factory))
        std::abort();
    if (data[0] & 1)
    {
        restoreAndPlay(engine, std::vector<uint8_t>(data, data + size), nullptr, nullptr);
        if (!engine.loadState(factory))
            std::abort();
    }

    std::vector<uint8_t> chunk = original;
    chunk.resize(readU32(data) % (chunk.size() + 1));
    const size_t offset = chunk.empty() ? 0 : readU32(data + 4) % chunk.size();
    const size_t count = std::min(size - 8, chunk.size() - offset);
    if (count > 0)
        std::memcpy(chunk.data() + offset, data + 8, count);
    restoreAndPlay(engine, chunk, &original, &originalBank);
    return 0;
}
