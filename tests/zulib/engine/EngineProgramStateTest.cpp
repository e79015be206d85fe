// The engine's program state: switching and storing singles, names, the state chunk, the log
// dump and the SysEx exchange, against the real engine with its factory bank.

#include "zulib/engine/Engine.h"

#include "ByteConcat.h"
#include "LogCapture.h"
#include "zulib/patch/Sysex.h"
#include "zulib/waves/Waveforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;
using zulib::Engine;
using zulib::MidiEvent;
using zulib::Single;
using zulib::StorageLocation;
using zulib::Sysex;

// Test listener: every callback it gets is logged as a string in calls, in arrival order, so tests
// can compare the exact sequence of notifications. Outgoing SysEx goes to sent, and blob is what
// the engine saves as the extra record in its state chunk.
class Recorder : public zulib::IEngineListener
{
public:
    void onCurrentSingleChanged(int index) override { calls.push_back("switched " + std::to_string(index)); }
    void onSingleModified(int index) override { calls.push_back("modified " + std::to_string(index)); }
    void onCurrentSingleParametersChanged(int index) override
    {
        calls.push_back("values " + std::to_string(index));
    }
    void sendSysex(const MidiEvent& event) override
    {
        // Every SysEx the engine emits in these tests is expected to carry a zero status and a
        // zero sample offset; only the bytes matter.
        EXPECT_EQ(event.status, 0);
        EXPECT_EQ(event.sampleOffset, 0);
        sent.push_back(event.sysex);
    }
    void onSinglesReplaced(int, int) override { calls.push_back("replaced"); }
    // Appends rather than assigns, so the record lands after whatever the engine already put in
    // out. In the chunk it becomes a length at offset 492 followed by these bytes at 496.
    void getAdditionalState(Bytes& out) override { out.insert(out.end(), blob.begin(), blob.end()); }
    void setAdditionalState(const Bytes& record) override
    {
        // Logged so the load tests can check the record is handed back before the switch to the
        // stored current single is reported.
        calls.push_back("record");
        restored = record;
    }

    std::vector<std::string> calls;
    std::vector<Bytes> sent;
    // Five bytes; BrokenChunksAreRefusedWithOneLineAndChangeNothing hard-codes blob = 5 to match
    // this size.
    Bytes blob{1, 2, 3, 4, 5};
    Bytes restored;
};

// Everything loadState may change.
struct Snapshot
{
    // A copy of every bank entry, in index order, so a load that touches any single shows up in
    // the comparison.
    std::vector<Single> bank;
    uint32_t current = 0;
    zulib::MidiSettings settings;
    // One normalized value per parameter id, read through normalizedValue, so parameter changes a
    // load would make are compared as well.
    std::array<float, zulib::kParameterCount> values{};

    explicit Snapshot(const Engine& engine)
        : current(engine.currentSingleIndex()), settings(engine.midiSettings())
    {
        for (uint32_t i = 0; i < engine.singleCount(); ++i)
            bank.push_back(engine.single(i));
        for (int id = 0; id < zulib::kParameterCount; ++id)
            values[static_cast<size_t>(id)] = engine.normalizedValue(id);
    }
    // Defaulted equality compares bank, current index, settings and values member by member, which
    // needs Single and MidiSettings to be comparable.
    bool operator==(const Snapshot&) const = default;
};

// Seven-byte message with only the function byte varying. In these tests 0x40 follows a received
// single dump, 0x42 follows each received multi block and each refused request, and 0x61 answers
// the 0x60 request.
Bytes reply(uint8_t channel, uint8_t function)
{
    return {0xF0, 0x40, channel, function, 0x00, 0x03, 0xF7};
}

// The two subcommands pick the storage number. The cases used here: (0,3) is single 3, (0,40) is
// 40, (1,3) is 67, (1,36) is 100, (0,64) is multi 0, and (2,3) has no location.
Bytes request(uint8_t channel, uint8_t sub1, uint8_t sub2)
{
    return {0xF0, 0x40, channel, 0x00, 0x00, 0x03, sub1, sub2, 0xF7};
}

// Function 0x10. For Wave of S3 = 144 (0x90) the value byte is 0x10, the low seven bits, and bit 7
// travels in sub2, as the editor case says.
Bytes parameterChange(uint8_t number, uint8_t sub2, uint8_t value, uint8_t channel = 0)
{
    return {0xF0, 0x40, channel, 0x10, 0x00, 0x03, number, sub2, value, 0xF7};
}

// EXPECT rather than ASSERT, so a failed write marks the test failed but still returns whatever
// bytes were written.
Bytes dump(const Single& single, StorageLocation location, int number, uint8_t channel = 0)
{
    Bytes out;
    EXPECT_TRUE(Sysex::writeSingles(out, single, channel, location, number));
    return out;
}

// A dump of 32 zeroed multi blocks, each ending with the checksum zulib::checksum gives for its
// other bytes. RepliesComeInTheirOrder expects one 0x42 reply per block.
Bytes allMultis(uint8_t channel)
{
    Bytes out{0xF0, 0x40, channel, 0x21, 0x00, 0x03, 0x00, 0x40};
    for (int m = 0; m < 32; ++m)
    {
        uint8_t block[zulib::MultiBlockSize] = {};
        block[zulib::MultiBlockSize - 1] = zulib::checksum(block, zulib::MultiBlockSize - 1);
        out.insert(out.end(), block, block + zulib::MultiBlockSize);
    }
    out.push_back(0xF7);
    return out;
}

using testsupport::concat;

// The array is zeroed first, so a name shorter than it stays terminated for EXPECT_STREQ. Longer
// names are cut at SingleNameLength; "Chunk 767" is nine characters and fits whole.
Single named(const Engine& engine, uint32_t index, const char* name)
{
    Single single = engine.single(index);
    std::memset(single.name, 0, sizeof single.name);
    std::memcpy(single.name, name, std::min(std::strlen(name), static_cast<size_t>(zulib::SingleNameLength)));
    return single;
}

// Little-endian, the same order the layout test's int32At reads back. For example, 768 becomes 00
// 03 00 00 and -1 becomes FF FF FF FF.
void putInt32(Bytes& chunk, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        chunk[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Members are built in declaration order. log starts capturing before engine exists, and listener
// exists before engine takes it by reference. SetUp then drops any lines logged during
// construction.
class ProgramState : public testing::Test
{
protected:
    void SetUp() override
    {
        // The host rate is set to the engine's internal rate before any test runs.
        engine.setHostSampleRate(Engine::kInternalRate);
        log.clear();
    }

    // A held note makes voiceCount show whether a later call stopped the voices. The ASSERT only
    // leaves this helper; the calling test goes on.
    void startNote()
    {
        engine.noteOn(60, 100);
        ASSERT_GT(engine.voiceCount(), 0u);
    }

    testsupport::LogCapture log;
    Recorder listener;
    Engine engine{listener};
};

// --- Switching, storing, renaming ----------------------------------------------------------

TEST_F(ProgramState, SwitchingToAnotherSingleStopsVoicesLoadsItAndReportsOnce)
{
    // A voice is held so the test can tell whether the switch stops it.
    startNote();
    EXPECT_TRUE(engine.setSingle(0)); // already current: nothing at all
    EXPECT_GT(engine.voiceCount(), 0u);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(log.lines().empty());

    // Single 5 gets values that differ from the current one so the switch visibly loads them.
    // Storing it reports "modified 5", which is cleared before the switch.
    Single single = named(engine, 5, "Target");
    single.volume = 40;
    single.pitchBendDepth = 7;
    engine.storeSingle(5, single);
    listener.calls.clear();

    EXPECT_TRUE(engine.setSingle(5));
    EXPECT_EQ(engine.currentSingleIndex(), 5u);
    EXPECT_EQ(engine.voiceCount(), 0u);
    // The stored pitchBendDepth of 7 reaches the live controls as the bend range.
    EXPECT_EQ(engine.controls().bendRange, 7);
    EXPECT_EQ(engine.rawValue(10), 41.0f); // Volume shows 1..100 for the stored 0..99
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"switched 5"}));
    // Switching logs two lines: the switch message, then a dump of the newly loaded single from
    // dumpSingle.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.function(0), "zulib::Engine::setSingle");
    EXPECT_EQ(log.message(0), "Switching to single 5");
    EXPECT_EQ(log.function(1), "zulib::Engine::dumpSingle");

    listener.calls.clear();
    // singleCount itself is one past the last index. It is refused, and both the current index and
    // the listener stay untouched.
    EXPECT_FALSE(engine.setSingle(engine.singleCount()));
    EXPECT_EQ(engine.currentSingleIndex(), 5u);
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(ProgramState, StoringReportsOnlyRealChangesAndReloadsTheCurrentSingle)
{
    startNote();
    // Storing a byte-identical single succeeds but reports nothing.
    EXPECT_TRUE(engine.storeSingle(3, engine.single(3)));
    EXPECT_TRUE(listener.calls.empty());

    EXPECT_TRUE(engine.storeSingle(3, named(engine, 3, "Other")));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"modified 3"}));
    EXPECT_GT(engine.voiceCount(), 0u); // another entry leaves the voices alone

    listener.calls.clear();
    // Editing the current single reports "values 0" before "modified 0", stops the held voice and
    // reloads it: stored volume 10 reads as raw 11.
    Single current = engine.single(0);
    current.volume = 10;
    EXPECT_TRUE(engine.storeSingle(0, current));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"values 0", "modified 0"}));
    EXPECT_EQ(engine.voiceCount(), 0u);
    EXPECT_EQ(engine.rawValue(10), 11.0f);

    listener.calls.clear();
    // An index equal to singleCount is refused without a callback.
    EXPECT_FALSE(engine.storeSingle(engine.singleCount(), current));
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(ProgramState, RenamingPadsToTenCharactersAndReportsOnlyAChange)
{
    // named pads "Bass" with zero bytes, so the space-padded name below differs and counts as a
    // change.
    engine.storeSingle(0, named(engine, 0, "Bass"));
    listener.calls.clear();

    engine.setSingleName("Bass"); // the decoded name had no trailing spaces
    EXPECT_STREQ(engine.currentSingle().name, "Bass      ");
    // A rename reports only the parameter values of the current single, not "modified".
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"values 0"}));

    listener.calls.clear();
    // The same name again is already "Bass      " after padding, so nothing is reported.
    engine.setSingleName("Bass");
    EXPECT_TRUE(listener.calls.empty());

    // Longer names keep their first ten characters only.
    engine.setSingleName("A name far too long");
    EXPECT_STREQ(engine.currentSingle().name, "A name far");
}

TEST_F(ProgramState, ModifiedMeansDifferentFromTheFactoryCopy)
{
    // "Modified" is a comparison against factorySingle, not a flag: storing the factory copy back
    // clears it, and an out-of-range index reads as false.
    EXPECT_FALSE(engine.isSingleModified(7));
    engine.storeSingle(7, named(engine, 7, "Edited"));
    EXPECT_TRUE(engine.isSingleModified(7));
    engine.storeSingle(7, engine.factorySingle(7));
    EXPECT_FALSE(engine.isSingleModified(7));
    EXPECT_FALSE(engine.isSingleModified(engine.singleCount()));
}

TEST_F(ProgramState, DumpWritesTheSingleAsOneMessageStartingWithALineBreak)
{
    Single single = named(engine, 0, "Dump");
    // Each source gets distinct values (for example S2 has coarse 61, wave 11, dadsr 1 11 21 31
    // 41), so a field printed from the wrong source or slot changes the text.
    for (int s = 0; s < 4; ++s)
    {
        zulib::SingleSource& source = single.sources[s];
        source.coarse = 60 + s;
        source.fine = 50 + s;
        source.wave = static_cast<uint8_t>(10 * s + 1);
        source.envLevel = 90 - s;
        source.envDelay = s;
        source.envAttack = 10 + s;
        source.envDecay = 20 + s;
        source.envSustain = 30 + s;
        source.envRelease = 40 + s;
    }
    single.ampModS1S2 = 2;
    single.ampModS3S4 = 1;
    engine.dumpSingle(single);

    // The message starts with a line break, then one block per source, with the wave number
    // followed by its name from Waveforms::name.
    std::string expected = "\nSingle Dump:\n";
    for (int s = 0; s < 4; ++s)
    {
        expected += " S" + std::to_string(s + 1) + ":\n";
        expected += "  coarse=" + std::to_string(60 + s) + ", fine=" + std::to_string(50 + s) + "\n";
        expected += "  wave=" + std::to_string(10 * s + 1) + " " + zulib::Waveforms::name(10 * s + 1) + "\n";
        expected += "  env: level=" + std::to_string(90 - s) + ", dadsr=" + std::to_string(s) + " " +
                    std::to_string(10 + s) + " " + std::to_string(20 + s) + " " + std::to_string(30 + s) +
                    " " + std::to_string(40 + s) + "\n";
    }
    expected += "ampMod S1S2=2, S3S4=1\n";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.function(0), "zulib::Engine::dumpSingle");
    EXPECT_EQ(log.message(0), expected);
}

// --- State chunk ---------------------------------------------------------------------------

TEST_F(ProgramState, ChunkOfTheFullBankRestoresBankCurrentSingleSettingsAndValues)
{
    // Bank entry, current index, MIDI settings and two parameters are all moved off their defaults
    // so the restore of each can be seen.
    engine.storeSingle(100, named(engine, 100, "Stored"));
    engine.setSingle(100);
    zulib::MidiSettings settings;
    settings.midiChannel = 9;
    settings.omni = 0;
    settings.reserved2 = 0;
    engine.setMidiSettings(settings);
    engine.setParameter(107, 0.8f);
    engine.setParameter(11, 1.0f); // Poly Mode "Solo"
    const Snapshot saved(engine);

    Bytes chunk;
    engine.saveState(chunk);
    // 504 fixed bytes plus the record plus 24 dumps of 2825 bytes (67800): with the five-byte blob
    // that is 68309 bytes.
    ASSERT_EQ(chunk.size(), 504 + listener.blob.size() + 67800);

    // Declared before other, so it captures the lines that engine logs while loading.
    testsupport::LogCapture otherLog;
    Recorder otherListener;
    Engine other(otherListener);
    ASSERT_TRUE(other.loadState(chunk));
    // The new engine reproduces the bank, current index, settings and every normalized value.
    EXPECT_TRUE(Snapshot(other) == saved);
    EXPECT_EQ(otherListener.restored, listener.blob);
    // The record is passed to setAdditionalState before the switch to single 100 is reported.
    EXPECT_EQ(otherListener.calls, (std::vector<std::string>{"record", "switched 100"}));
    EXPECT_EQ(otherLog.message(0), "Switching to single 100");
}

// Hosts keep these bytes in projects, so every field sits at its fixed offset. A bank read back
// in order would not notice dumps with the wrong location, hence the check of each header.
TEST_F(ProgramState, ChunkLayoutFieldByField)
{
    // Eleven distinct settings values, so a field written at the wrong offset is caught.
    const zulib::MidiSettings settings{9, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    engine.setMidiSettings(settings);
    engine.setParameter(108, 0.25f);
    engine.setSingle(100);
    Bytes chunk;
    engine.saveState(chunk);

    // Reads four little-endian bytes; chunk.at throws on a short chunk instead of reading past it.
    const auto int32At = [&](size_t at)
    {
        uint32_t bits = 0;
        for (size_t i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(chunk.at(at + i)) << (8 * i);
        return static_cast<int32_t>(bits);
    };
    // Version 2, then the settings block size in bytes: 11 fields of 4 bytes is 44, stored at
    // offset 4, with the fields from 8 to 51.
    EXPECT_EQ(int32At(0), 2);
    EXPECT_EQ(int32At(4), 44);
    const int32_t expectedSettings[] = {9, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    for (size_t k = 0; k < 11; ++k)
        EXPECT_EQ(int32At(8 + 4 * k), expectedSettings[k]) << k;
    // The parameter count sits at 52, then one float per parameter from 56. The 109 floats end at
    // 56 + 4 * 109 = 492.
    EXPECT_EQ(int32At(52), 109);
    for (int id = 0; id < zulib::kParameterCount; ++id)
    {
        const int32_t bits = int32At(56 + 4 * static_cast<size_t>(id));
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // The float bits are compared exactly with normalizedValue, so the chunk holds the values
        // themselves and not a rounded form.
        EXPECT_EQ(value, engine.normalizedValue(id)) << id;
    }
    const size_t blob = listener.blob.size();
    EXPECT_EQ(int32At(492), static_cast<int32_t>(blob));
    EXPECT_EQ(Bytes(chunk.begin() + 496, chunk.begin() + 496 + static_cast<std::ptrdiff_t>(blob)),
              listener.blob);
    // After the record come the current index and the single count (768). The dumps start at 504 +
    // blob, which is 509 with the five-byte blob.
    EXPECT_EQ(int32At(496 + blob), 100);
    EXPECT_EQ(int32At(500 + blob), 768);

    ASSERT_EQ(chunk.size(), 504 + blob + 24 * 2825);
    for (size_t g = 0; g < 24; ++g)
    {
        std::vector<Single> group;
        for (uint32_t i = 0; i < 32; ++i)
            group.push_back(engine.single(static_cast<uint32_t>(32 * g) + i));
        Bytes expected;
        ASSERT_TRUE(
            Sysex::writeSingles(expected, group, 0, g % 2 == 0 ? StorageLocation::I : StorageLocation::i, 0));
        ASSERT_EQ(expected[7], g % 2 == 0 ? 0x00 : 0x20);
        const auto start = chunk.begin() + static_cast<std::ptrdiff_t>(504 + blob + 2825 * g);
        EXPECT_EQ(Bytes(start, start + 2825), expected) << "group " << g;
    }
}

TEST_F(ProgramState, ChunkOfVersionOneHasNoRecordAndLoads)
{
    engine.setSingle(12);
    Bytes chunk;
    engine.saveState(chunk);
    // Version 1 has no record. The version is rewritten and the record length and bytes (492 up to
    // 496 + blob) are removed, so the current index moves up to 492.
    putInt32(chunk, 0, 1);
    chunk.erase(chunk.begin() + 492, chunk.begin() + 496 + static_cast<std::ptrdiff_t>(listener.blob.size()));

    Recorder otherListener;
    Engine other(otherListener);
    ASSERT_TRUE(other.loadState(chunk));
    EXPECT_EQ(other.currentSingleIndex(), 12u);
    // With no record in the chunk, restored stays empty.
    EXPECT_TRUE(otherListener.restored.empty());
}

TEST_F(ProgramState, ShorterSettingsBlockLeavesTheLaterFieldsAlone)
{
    zulib::MidiSettings settings;
    settings.midiChannel = 6;
    engine.setMidiSettings(settings);
    Bytes chunk;
    engine.saveState(chunk);
    // The settings size is declared as 40 and the eleventh field's bytes (48 to 51) are removed,
    // so the loader reads ten fields.
    putInt32(chunk, 4, 40);
    chunk.erase(chunk.begin() + 48, chunk.begin() + 52);

    zulib::MidiSettings before;
    before.panEnabled = 0;
    Recorder otherListener;
    Engine other(otherListener);
    other.setMidiSettings(before);
    ASSERT_TRUE(other.loadState(chunk));
    EXPECT_EQ(other.midiSettings().midiChannel, 6);
    // panEnabled was set to 0 in other beforehand and must keep that value, so fields missing from
    // a shorter block are left as they were.
    EXPECT_EQ(other.midiSettings().panEnabled, 0);
}

TEST_F(ProgramState, LongerSettingsBlockIsSkippedWhole)
{
    zulib::MidiSettings settings;
    settings.midiChannel = 6;
    settings.panEnabled = 0;
    engine.setMidiSettings(settings);
    engine.setParameter(107, 0.75f);
    engine.setSingle(30);
    Bytes chunk;
    engine.saveState(chunk);
    // The size is declared as 52 and eight bytes are inserted right after the 44 known ones. The
    // loader must skip by the declared size so the values, record and current index that follow
    // still line up.
    putInt32(chunk, 4, 52); // a later version's two extra fields
    chunk.insert(chunk.begin() + 52, {7, 0, 0, 0, 8, 0, 0, 0});

    Recorder otherListener;
    Engine other(otherListener);
    ASSERT_TRUE(other.loadState(chunk));
    EXPECT_TRUE(other.midiSettings() == settings);
    EXPECT_EQ(other.normalizedValue(107), 0.75f);
    EXPECT_EQ(otherListener.restored, listener.blob);
    EXPECT_EQ(other.currentSingleIndex(), 30u);
}

TEST_F(ProgramState, ChunkWithFewerOrMoreDumpsKeepsTheBankAtItsSize)
{
    // The chunk's singles carry their place in the name; the loading engine's carry "Kept".
    for (uint32_t i = 0; i < 768; ++i)
        engine.storeSingle(i, named(engine, i, ("Chunk " + std::to_string(i)).c_str()));
    engine.setSingle(40);
    Bytes chunk;
    engine.saveState(chunk);
    const size_t bankStart = 504 + listener.blob.size();
    // small keeps only the first two dumps (64 singles). large adds a copy of the first dump as a
    // 25th.
    Bytes small(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(bankStart + 2 * 2825));
    Bytes large = chunk;
    large.insert(large.end(), chunk.begin() + static_cast<std::ptrdiff_t>(bankStart), // one more group
                 chunk.begin() + static_cast<std::ptrdiff_t>(bankStart + 2825));

    Recorder otherListener;
    Engine other(otherListener);
    for (uint32_t i = 0; i < 768; ++i)
        other.storeSingle(i, named(other, i, "Kept"));
    ASSERT_TRUE(other.loadState(small));
    EXPECT_EQ(other.singleCount(), 768u);
    EXPECT_EQ(other.currentSingleIndex(), 40u);
    // Singles 0 to 63 come from the chunk and 64 onward keep their names, while the count stays
    // 768.
    EXPECT_STREQ(other.single(63).name, "Chunk 63");
    EXPECT_STREQ(other.single(64).name, "Kept");
    EXPECT_STREQ(other.single(767).name, "Kept");

    // A dump after the 24th is not part of the bank: it neither adds nor replaces singles.
    ASSERT_TRUE(other.loadState(large));
    EXPECT_EQ(other.singleCount(), 768u);
    EXPECT_STREQ(other.single(0).name, "Chunk 0");
    EXPECT_STREQ(other.single(767).name, "Chunk 767");
}

TEST_F(ProgramState, DamagedDumpKeepsItsGroupLogsItAndLeavesTheOthersInPlace)
{
    for (uint32_t i = 0; i < 768; ++i)
        engine.storeSingle(i, named(engine, i, ("Chunk " + std::to_string(i)).c_str()));
    engine.setSingle(70);
    Bytes chunk;
    engine.saveState(chunk);
    const size_t bankStart = 504 + listener.blob.size();
    // Group 2 starts at single 64. Skipping the 8 header bytes and six singles of 88 bytes lands
    // in single 70; 2825 = 8 + 32 * 88 + 1.
    chunk[bankStart + 2 * 2825 + 8 + 88 * 6 + 30] ^= 0x01; // a data byte of single 70, in group 2
    // Zeroing the first byte of group 5's dump spoils that whole dump.
    chunk[bankStart + 5 * 2825] = 0x00;                    // the start of the dump of group 5

    Recorder otherListener;
    Engine other(otherListener);
    for (uint32_t i = 0; i < 768; ++i)
        other.storeSingle(i, named(other, i, "Kept"));
    otherListener.calls.clear();
    testsupport::LogCapture otherLog;
    ASSERT_TRUE(other.loadState(chunk));

    for (uint32_t i = 0; i < 768; ++i)
    {
        // Only groups 2 and 5 (singles 64 to 95 and 160 to 191) keep their "Kept" names; every
        // other single comes from the chunk.
        const bool kept = i / 32 == 2 || i / 32 == 5;
        EXPECT_EQ(std::string(other.single(i).name), kept ? "Kept" : "Chunk " + std::to_string(i)) << i;
    }
    // The stored current single is switched to even though its group was kept.
    EXPECT_EQ(other.currentSingleIndex(), 70u);
    EXPECT_EQ(otherListener.calls, (std::vector<std::string>{"record", "switched 70"}));
    // Only lines from loadState are kept, so the two damage notices are checked by themselves and
    // in group order.
    std::vector<std::string> named;
    for (size_t i = 0; i < otherLog.lines().size(); ++i)
        if (otherLog.function(i) == "zulib::Engine::loadState")
            named.push_back(otherLog.message(i));
    EXPECT_EQ(named,
              (std::vector<std::string>{"Keeping singles 64 to 95: their dump in the chunk is damaged",
                                        "Keeping singles 160 to 191: their dump in the chunk is damaged"}));
}

TEST_F(ProgramState, BrokenChunksAreRefusedWithOneLineAndChangeNothing)
{
    // The good chunk comes from a separate engine with its own listener, so this fixture's engine
    // state is set up independently below.
    Bytes good;
    {
        Recorder otherListener;
        Engine other(otherListener);
        other.setSingle(12);
        other.setParameter(108, 0.1f);
        other.saveState(good);
    }
    // Matches the five-byte Recorder::blob, which fixes the offsets of the record and everything
    // after it.
    const size_t blob = 5;
    const auto cut = [&](size_t size)
    { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    const auto with = [&](size_t at, int32_t value)
    {
        Bytes chunk = good;
        putInt32(chunk, at, value);
        return chunk;
    };
    Bytes notANumber = good;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Overwrites the float of parameter id 3 with a quiet NaN.
    std::memcpy(notANumber.data() + 56 + 4 * 3, &nan, 4);

    struct Case
    {
        const char* name;
        Bytes chunk;
    };
    // The cut points fall inside each field of the layout. For example, cut(502 + blob) ends
    // inside the single count at 505 to 508, and "no singles" shows that at least one whole dump
    // is needed even though fewer than 24 are accepted.
    const std::vector<Case> cases{
        {"empty", {}},
        {"inside the version", cut(3)},
        {"inside the settings", cut(30)},
        {"inside the values", cut(300)},
        {"inside the record", cut(494 + blob)},
        {"before the current index", cut(497 + blob)},
        {"before the count", cut(502 + blob)},
        {"no singles", cut(504 + blob)},
        {"no whole dump", cut(504 + blob + 2824)},
        {"settings size negative", with(4, -4)},
        {"settings size beyond the chunk", with(4, 1 << 30)},
        {"value count beyond the chunk", with(52, 1 << 28)},
        {"record length beyond the chunk", with(492, 1 << 30)},
        {"current index beyond the bank", with(496 + blob, 768)},
        {"current index negative", with(496 + blob, -1)},
        {"a value that is not a number", notANumber},
    };

    engine.storeSingle(3, named(engine, 3, "Mine"));
    engine.setSingle(3);
    zulib::MidiSettings settings;
    settings.midiChannel = 4;
    engine.setMidiSettings(settings);
    engine.setParameter(107, 0.9f);
    // The engine is moved off its defaults first, so any partial load before a refusal would
    // change the snapshot.
    const Snapshot before(engine);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        listener.calls.clear();
        EXPECT_FALSE(engine.loadState(c.chunk));
        // Each refusal writes exactly one log line, makes no listener call and leaves the snapshot
        // equal to before.
        EXPECT_EQ(log.lines().size(), 1u);
        // The chunk is read and checked apart from the engine, by loadState.
        EXPECT_EQ(log.function(0), "zulib::Engine::loadState");
        EXPECT_TRUE(listener.calls.empty());
        EXPECT_TRUE(Snapshot(engine) == before);
    }

    log.clear();
    // An unknown version is refused with a message naming the number.
    EXPECT_FALSE(engine.loadState(with(0, 3)));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.message(0), "Unable to restore state, unknown version number 3");
    EXPECT_TRUE(Snapshot(engine) == before);
}

// --- SysEx received ------------------------------------------------------------------------

TEST_F(ProgramState, RepliesComeInTheirOrderWhateverTheOrderOfTheMessages)
{
    const Single incoming = named(engine, 9, "Incoming");
    // Channel 2 throughout. The ID request comes first and the dump comes last, yet the replies
    // are expected in a fixed order that does not follow the order of the messages.
    engine.handleSysex(concat({
        {0xF0, 0x40, 0x02, 0x60, 0xF7}, // machine ID request
        request(2, 0, 5),               // single 5
        request(2, 0, 64),              // multi 0
        allMultis(2),
        dump(incoming, StorageLocation::I, 5, 2), // last, as the last dump read sets the location
    }));

    // The expected order is: the dump's 0x40, the 32 multi-block replies, the answer to the single
    // request, the refused multi request, and the ID reply last.
    std::vector<Bytes> expected{reply(2, 0x40)};
    for (int m = 0; m < 32; ++m)
        expected.push_back(reply(2, 0x42));
    expected.push_back(dump(incoming, StorageLocation::I, 5, 2)); // the request sees the stored single
    expected.push_back(reply(2, 0x42));
    expected.push_back(reply(2, 0x61));
    EXPECT_EQ(listener.sent, expected);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"modified 5"}));
}

TEST_F(ProgramState, SingleRequestsAnswerWithTheirLocationOrRefuse)
{
    struct Case
    {
        uint8_t sub1, sub2;
        StorageLocation location;
        int number;
        uint32_t index;
    };
    // Each case pairs a request with the location and number the answer must carry and the bank
    // index it reads. For example, E 3 is index 67 and e 36 is index 100.
    for (const Case& c : {Case{0, 3, StorageLocation::I, 3, 3}, Case{0, 40, StorageLocation::i, 40, 40},
                          Case{1, 3, StorageLocation::E, 3, 67}, Case{1, 36, StorageLocation::e, 36, 100}})
    {
        listener.sent.clear();
        engine.handleSysex(request(1, c.sub1, c.sub2));
        EXPECT_EQ(listener.sent, (std::vector<Bytes>{dump(engine.single(c.index), c.location, c.number, 1)}))
            << c.index;
    }
    listener.sent.clear();
    // A request with no location is answered with the 0x42 reply instead of a dump.
    engine.handleSysex(request(1, 2, 3)); // storage number 131 has no location
    EXPECT_EQ(listener.sent, (std::vector<Bytes>{reply(1, 0x42)}));
}

TEST_F(ProgramState, RequestsAfterAShortChunkAnswerFromTheKeptSingles)
{
    Bytes chunk;
    engine.saveState(chunk);
    // Only 64 singles remain in the chunk, so index 100, stored as "Mine" just before the load, is
    // left as it is.
    chunk.resize(504 + listener.blob.size() + 2 * 2825); // 64 singles
    const Single mine = named(engine, 100, "Mine");
    engine.storeSingle(100, mine);
    ASSERT_TRUE(engine.loadState(chunk));
    listener.calls.clear();

    engine.handleSysex(request(0, 1, 36)); // storage number 100, beyond what the chunk held
    // A dump to E 0 lands at bank index 64 and is acknowledged with the 0x40 reply.
    engine.handleSysex(dump(named(engine, 0, "Far"), StorageLocation::E, 0));
    EXPECT_EQ(listener.sent, (std::vector<Bytes>{dump(mine, StorageLocation::e, 36), reply(0, 0x40)}));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"modified 64"}));
}

TEST_F(ProgramState, OnlyTheReceiveChannelIsHeardWhenOmniIsOff)
{
    zulib::MidiSettings settings;
    settings.omni = 0;
    settings.midiChannel = 3;
    engine.setMidiSettings(settings);
    // The channel byte is compared with midiChannel directly: channel 5 gets no answer, while
    // channel 3 gets its ID reply.
    engine.handleSysex({0xF0, 0x40, 0x05, 0x60, 0xF7});
    EXPECT_TRUE(listener.sent.empty());
    engine.handleSysex({0xF0, 0x40, 0x03, 0x60, 0xF7});
    EXPECT_EQ(listener.sent, (std::vector<Bytes>{reply(3, 0x61)}));
}

TEST_F(ProgramState, ReceivedParameterChangeEditsTheCurrentSingleAndItsValues)
{
    // Wave of S3 = 144 reaches both the stored single and parameter id 41 as 144 / 255, and
    // reports values then modified.
    engine.handleSysex(parameterChange(35, 0x05, 0x10)); // wave of S3 = 144
    EXPECT_EQ(engine.currentSingle().sources[2].wave, 144);
    EXPECT_EQ(engine.normalizedValue(41), 144.0f / 255.0f);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"values 0", "modified 0"}));
    EXPECT_TRUE(engine.isSingleModified(0));

    listener.calls.clear();
    const Single before = engine.currentSingle();
    // An out-of-range value is dropped entirely: the single is unchanged, and no callback or reply
    // follows.
    engine.handleSysex(parameterChange(17, 0x00, 4)); // LFO shape 4 does not exist
    EXPECT_TRUE(engine.currentSingle() == before);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(listener.sent.empty());
}

TEST_F(ProgramState, ReceivedEditOutlivesTheStartUpRamps)
{
    // A fresh engine re-applies its values for 5000 samples; a volume received at sample 10 must
    // not be overwritten by them.
    MidiEvent event;
    // The edit arrives at sample 10 of a 6000-sample block, well inside the 5000 samples the fresh
    // engine spends re-applying its values.
    event.sysex = parameterChange(3, 0x00, 40);
    event.sampleOffset = 10;
    std::vector<float> left(6000), right(6000);
    float* outputs[2] = {left.data(), right.data()};
    engine.process(outputs, 6000, {event});
    EXPECT_EQ(engine.currentSingle().volume, 40);
    EXPECT_EQ(engine.rawValue(10), 41.0f);
}

TEST_F(ProgramState, AmDirectionTwoExchangesTheSourcePair)
{
    struct Case
    {
        uint8_t number;
        int from, to;
        bool exchanged;
    };
    // Number 36 drives the S1/S2 pair and 37 the S3/S4 pair. The sources of the pair swap when the
    // direction moves to or from 2, and not for 0 to 1.
    for (const Case& c :
         {Case{36, 1, 2, true}, Case{36, 2, 1, true}, Case{36, 0, 1, false}, Case{37, 0, 2, true}})
    {
        SCOPED_TRACE(std::to_string(c.number) + ": " + std::to_string(c.from) + " to " +
                     std::to_string(c.to));
        Single single = engine.factorySingle(0);
        // Waves 1 to 4 mark each source, so a swap shows as exchanged wave numbers.
        for (int s = 0; s < 4; ++s)
            single.sources[s].wave = static_cast<uint8_t>(s + 1);
        (c.number == 36 ? single.ampModS1S2 : single.ampModS3S4) = c.from;
        // Single 0 is current, so storing it reloads the single; startNote then holds a voice for
        // the check below.
        engine.storeSingle(0, single);
        startNote();
        listener.calls.clear();

        engine.handleSysex(parameterChange(c.number, 0x00, static_cast<uint8_t>(c.to)));
        const Single& now = engine.currentSingle();
        EXPECT_EQ(c.number == 36 ? now.ampModS1S2 : now.ampModS3S4, c.to);
        const int first = c.number == 36 ? 0 : 2;
        EXPECT_EQ(now.sources[first].wave, c.exchanged ? first + 2 : first + 1);
        EXPECT_EQ(now.sources[first + 1].wave, c.exchanged ? first + 1 : first + 2);
        // Only a swap stops the voices, and it adds a second "modified 0".
        EXPECT_EQ(engine.voiceCount() == 0, c.exchanged);
        EXPECT_EQ(listener.calls, c.exchanged
                                      ? (std::vector<std::string>{"values 0", "modified 0", "modified 0"})
                                      : (std::vector<std::string>{"values 0", "modified 0"}));
    }
}

// --- SysEx sent ----------------------------------------------------------------------------

TEST_F(ProgramState, EditorEditsBecomeParameterChangeMessages)
{
    struct Case
    {
        int id;
        float value;
        Bytes expected; // empty: nothing is sent
    };
    // Each case gives an editor id and normalized value with the message it must produce. For
    // example, Volume 1.0 shows as 100 and travels as 99, and Fine 0.6 travels as 60.
    const std::vector<Case> cases{
        {10, 1.0f, parameterChange(3, 0x00, 99)},               // Volume 100 travels as 99
        {41, 144.0f / 255.0f, parameterChange(35, 0x05, 0x10)}, // Wave of S3, bit 7 in subcommand 2
        {31, 0.6f, parameterChange(30, 0x00, 60)},              // Fine of S1 +10
        {27, 1.0f, {}},                                         // mute flags have no number
        {13, 1.0f, {}},                                         // AM is never sent
    };
    const Single before = engine.currentSingle();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        listener.sent.clear();
        // parameterToSysex returns whether it sent a message, and it sends at most one.
        EXPECT_EQ(engine.parameterToSysex(c.id, c.value), !c.expected.empty());
        EXPECT_EQ(listener.sent, c.expected.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.expected});
    }
    // Sending leaves the current single untouched and makes no listener calls.
    EXPECT_TRUE(engine.currentSingle() == before);
    EXPECT_TRUE(listener.calls.empty());
}

} // namespace
