// The plug-in core with the real engine: notifications and their order, the parameter mirror,
// bank operations, state chunks and the audio path at several host rates.

#include "zulib/plugin/Plugin.h"

#include "LogCapture.h"
#include "PluginTestSupport.h"
#include "zulib/engine/Engine.h"
#include "zulib/patch/Sysex.h"
#include "zulib/plugin/Resampler.h"
#include "zulib/plugin/SysexStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using plugintest::entry;
using plugintest::shortEvent;
using plugintest::sysexEvent;
using Bytes = std::vector<uint8_t>;
using Entries = std::vector<std::string>;
using zulib::kParameterCount;
using zulib::MidiEvent;
using zulib::Single;

// The engine's values as the host may hold them: a field outside its range (a name padded with
// zero bytes) counts as the nearer end of 0..1.
std::array<float, kParameterCount> engineValues(zulib::Plugin& plugin)
{
    std::lock_guard lock(plugintest::engineLockOf(plugin));
    std::array<float, kParameterCount> values{};
    for (int id = 0; id < kParameterCount; ++id)
        values[static_cast<size_t>(id)] =
            std::clamp(plugintest::engineOf(plugin).normalizedValue(id), 0.0f, 1.0f);
    return values;
}

std::array<float, kParameterCount> mirror(zulib::Plugin& plugin)
{
    std::array<float, kParameterCount> values{};
    for (uint32_t id = 0; id < kParameterCount; ++id)
        values[id] = plugin.getParameter(id);
    return values;
}

// What a sync reports for every value that moved: the editor at once, with the engine lock
// held; the host once the lock is released, after everything the editor heard.
Entries syncEntries(const char* who, const std::array<float, kParameterCount>& before,
                    const std::array<float, kParameterCount>& after)
{
    Entries entries;
    for (uint32_t id = 0; id < kParameterCount; ++id)
    {
        if (after[id] != before[id])
            entries.push_back(entry(who, "parameter", id, after[id]));
    }
    return entries;
}

Entries join(Entries a, const Entries& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Single renamed(zulib::Plugin& plugin, uint32_t index, const char* name)
{
    Single single;
    EXPECT_TRUE(plugin.getSingle(single, index));
    std::memset(single.name, 0, sizeof single.name);
    std::strncpy(single.name, name, zulib::SingleNameLength);
    return single;
}

class PluginCore : public testing::Test
{
protected:
    PluginCore()
    {
        host.attach(plugin);
        plugin.setSampleRate(44100.0f);
        plugin.resume();
        plugin.setEditor(&editor);
        log.clear();
    }

    void render(int frames)
    {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        plugin.process(outputs, frames);
    }

    testsupport::LogCapture log; // switches log the single they load
    plugintest::Journal journal;
    plugintest::Host host{journal};
    plugintest::Editor editor{journal};
    zulib::Plugin plugin{host};
};

// --- Notifications -------------------------------------------------------------------------

TEST_F(PluginCore, ProgramChangeReportsMovedValuesThenTheProgram)
{
    const auto before = mirror(plugin);
    ASSERT_TRUE(plugin.setSingle(5));
    const auto after = engineValues(plugin);
    EXPECT_FALSE(syncEntries("host", before, after).empty());
    EXPECT_EQ(journal.entries(),
              join(join(join(syncEntries("editor", before, after), {entry("editor", "program", 5)}),
                        syncEntries("host", before, after)),
                   {entry("host", "program", 5)}));
    EXPECT_EQ(mirror(plugin), after);

    journal.clear();
    EXPECT_TRUE(plugin.setSingle(5));
    EXPECT_FALSE(plugin.setSingle(plugin.getSingleCount()));
    EXPECT_TRUE(journal.entries().empty());
}

// The editor hears of a change of the current single at once; the host after the lock, in the
// same order.
Entries currentSingleChange(const std::array<float, kParameterCount>& before,
                            const std::array<float, kParameterCount>& after, uint32_t index)
{
    return join(join(join(syncEntries("editor", before, after),
                          {entry("editor", "values", index), entry("editor", "single", index)}),
                     syncEntries("host", before, after)),
                {entry("host", "values", index), entry("host", "single", index)});
}

TEST_F(PluginCore, StoringTheCurrentSingleReportsValuesThenTheSingle)
{
    Single single = renamed(plugin, 0, "Stored");
    single.volume = 20;
    Bytes dump;
    ASSERT_TRUE(zulib::Sysex::writeSingles(dump, single, 0, zulib::StorageLocation::I, 0));

    const auto before = mirror(plugin);
    ASSERT_TRUE(plugin.setState(dump, true));
    EXPECT_EQ(journal.entries(), currentSingleChange(before, engineValues(plugin), 0));

    // The same dump again changes nothing and says nothing; a 97-byte dump comes back out.
    journal.clear();
    EXPECT_TRUE(plugin.setState(dump, true));
    EXPECT_TRUE(journal.entries().empty());
    Bytes current;
    ASSERT_TRUE(plugin.getState(current, true));
    EXPECT_EQ(current, dump);
    EXPECT_EQ(current.size(), 97u);
    EXPECT_FALSE(plugin.setState({0xF0, 0x40, 0x00, 0x60, 0xF7}, true));
}

TEST_F(PluginCore, ReceivedParameterChangeReachesHostAndEditor)
{
    // Volume 41 (stored 40) on the MIDI input, in the middle of a block.
    plugin.addMidiEvent(sysexEvent({0xF0, 0x40, 0x00, 0x10, 0x00, 0x03, 3, 0x00, 40, 0xF7}, 100));
    const auto before = mirror(plugin);
    render(256);
    const auto after = engineValues(plugin);

    const float volume = zulib::parameterDescriptions[10].normalize(41.0f);
    EXPECT_EQ(after[10], volume);
    EXPECT_EQ(plugin.getParameter(10), volume);
    EXPECT_EQ(journal.entries(), currentSingleChange(before, after, 0));
    EXPECT_EQ(syncEntries("host", before, after).size(), 1u); // the volume alone moved

    // The engine keeps the edit once the start-up ramps have run out.
    render(8192);
    Single current;
    plugin.getCurrentSingle(current);
    EXPECT_EQ(current.volume, 40);
}

TEST_F(PluginCore, SetSinglesReloadsTheCurrentSingleAndReportsTheRunOnce)
{
    const std::vector<Single> run{renamed(plugin, 0, "Zero"), renamed(plugin, 1, "One")};
    const auto before = mirror(plugin);
    ASSERT_TRUE(plugin.setSingles(0, run));
    const auto after = engineValues(plugin);
    EXPECT_EQ(journal.entries(), join(join(join(syncEntries("editor", before, after),
                                                {entry("editor", "values", 0), "editor singles 0 2"}),
                                           syncEntries("host", before, after)),
                                      {entry("host", "values", 0), "host singles 0 2"}));

    journal.clear();
    EXPECT_FALSE(plugin.setSingles(0, run)); // identical records
    EXPECT_FALSE(plugin.setSingles(plugin.getSingleCount() - 1, run));
    EXPECT_TRUE(journal.entries().empty());
    Single stored;
    ASSERT_TRUE(plugin.getSingle(stored, 1));
    EXPECT_STREQ(stored.name, "One");
}

TEST_F(PluginCore, ResetRestoresTheFactoryCopyOnlyWhenModified)
{
    EXPECT_FALSE(plugin.resetSingle(3));
    EXPECT_FALSE(plugin.resetSingle(plugin.getSingleCount()));
    ASSERT_TRUE(plugin.setSingles(3, {renamed(plugin, 3, "Edited")}));
    EXPECT_TRUE(plugin.isSingleModified(3));
    journal.clear();

    EXPECT_TRUE(plugin.resetSingle(3));
    EXPECT_EQ(journal.entries(), (Entries{entry("editor", "single", 3), entry("host", "single", 3)}));
    EXPECT_FALSE(plugin.isSingleModified(3));
}

TEST_F(PluginCore, RestoredMixValuesReachTheHost)
{
    plugintest::Journal otherJournal;
    plugintest::Host otherHost(otherJournal);
    zulib::Plugin other(otherHost);
    otherHost.attach(other);
    other.setParameter(107, 0.8f);
    other.setSingle(7);
    Bytes chunk;
    ASSERT_TRUE(other.getState(chunk, false));

    ASSERT_TRUE(plugin.setState(chunk, false));
    EXPECT_EQ(host.record, otherHost.record);
    const Entries entries = journal.entries();
    ASSERT_GE(entries.size(), 6u);
    EXPECT_EQ(entries.front(), "host record");
    EXPECT_NE(std::find(entries.begin(), entries.end(), entry("editor", "program", 7)), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), entry("editor", "parameter", 107, 0.8f)),
              entries.end());
    EXPECT_EQ(Entries(entries.end() - 2, entries.end()),
              (Entries{entry("host", "parameter", 107, 0.8f), entry("host", "program", 7)}));
    EXPECT_EQ(plugin.getParameter(107), 0.8f);
    EXPECT_EQ(mirror(plugin), engineValues(plugin));
}

TEST_F(PluginCore, NoEditorMeansOnlyTheHostHears)
{
    plugin.setEditor(nullptr);
    plugin.setSingle(9);
    const Entries entries = journal.entries();
    ASSERT_FALSE(entries.empty());
    for (const std::string& e : entries)
        EXPECT_EQ(e.rfind("host", 0), 0u) << e;
}

// A host whose every callback checks, from another thread, that the engine lock is free: a host
// that takes a lock of its own in its callbacks must never wait there for the engine.
class LockCheckingHost : public plugintest::Host
{
public:
    using plugintest::Host::Host;

    void onProgramChanged(uint32_t index) override
    {
        check();
        plugintest::Host::onProgramChanged(index);
    }
    void onSingleChanged(uint32_t index) override
    {
        check();
        plugintest::Host::onSingleChanged(index);
    }
    void onCurrentSingleParametersChanged(uint32_t index) override
    {
        check();
        plugintest::Host::onCurrentSingleParametersChanged(index);
    }
    void sendSysex(const MidiEvent& event) override
    {
        check();
        plugintest::Host::sendSysex(event);
    }
    void onSinglesChanged(uint32_t first, uint32_t count) override
    {
        check();
        plugintest::Host::onSinglesChanged(first, count);
    }
    void onParameterChanged(uint32_t index, float value) override
    {
        check();
        plugintest::Host::onParameterChanged(index, value);
    }

    zulib::Plugin* plugin = nullptr;
    int calls = 0;
    int callsUnderLock = 0;

private:
    void check()
    {
        ++calls;
        std::recursive_mutex& lock = plugintest::engineLockOf(*plugin);
        const bool free = std::async(std::launch::async,
                                     [&lock]
                                     {
                                         if (!lock.try_lock())
                                             return false;
                                         lock.unlock();
                                         return true;
                                     })
                              .get();
        if (!free)
            ++callsUnderLock;
    }
};

TEST(PluginLocks, TheHostHearsOfEveryChangeOnlyAfterTheEngineLockIsReleased)
{
    testsupport::LogCapture log;
    plugintest::Journal journal;
    LockCheckingHost host{journal};
    zulib::Plugin plugin{host};
    host.plugin = &plugin;
    plugin.setSampleRate(44100.0f);
    plugin.resume();
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};

    Bytes bank;
    ASSERT_TRUE(plugin.getState(bank, false));
    Single single = renamed(plugin, 0, "Locked");
    single.volume = 30;
    Bytes program;
    ASSERT_TRUE(zulib::Sysex::writeSingles(program, single, 0, zulib::StorageLocation::I, 0));

    ASSERT_TRUE(plugin.setSingle(12));
    ASSERT_TRUE(plugin.setState(program, true));
    ASSERT_TRUE(plugin.setSingles(40, {renamed(plugin, 40, "Run")}));
    ASSERT_TRUE(plugin.resetSingle(40));
    plugin.setSingleName("Renamed");
    ASSERT_TRUE(plugin.swapSourcePair(0));
    ASSERT_TRUE(plugin.setState(bank, false));
    ASSERT_TRUE(plugin.sendParameterChange(10, 0.5f));
    plugin.setParameter(10, 0.25f);
    // From the MIDI stream: a program change, a single request and a parameter change.
    plugin.addMidiEvent(shortEvent(0xC0, 30, 0, 3));
    plugin.addMidiEvent(sysexEvent({0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0xF7}, 10));
    plugin.addMidiEvent(sysexEvent({0xF0, 0x40, 0x00, 0x10, 0x00, 0x03, 3, 0x00, 40, 0xF7}, 20));
    plugin.process(outputs, 64);
    plugin.process(outputs, 64);

    EXPECT_GT(host.calls, 100);
    EXPECT_GT(host.sentMessages().size(), 1u);
    EXPECT_EQ(host.callsUnderLock, 0);
}

// --- Parameters ----------------------------------------------------------------------------

TEST_F(PluginCore, ParameterChangesUpdateMirrorEngineAndEditor)
{
    const float value = plugin.getParameter(20);
    plugin.setParameter(20, value); // already in the mirror: nothing
    EXPECT_TRUE(journal.entries().empty());

    plugin.setParameter(20, 1.0f);
    EXPECT_EQ(plugin.getParameter(20), 1.0f);
    EXPECT_EQ(engineValues(plugin)[20], 1.0f);
    EXPECT_EQ(journal.entries(), (Entries{entry("editor", "parameter", 20, 1.0f)}));

    // A switch takes the engine's values into the mirror, so the host's view follows without
    // the host feeding them back; the same values from the host then change nothing.
    plugin.setSingle(1);
    const auto engine = engineValues(plugin);
    EXPECT_EQ(mirror(plugin), engine);
    journal.clear();
    int pending = 0;
    {
        std::lock_guard lock(plugintest::engineLockOf(plugin));
        pending = plugintest::engineOf(plugin).parameters().pendingCount();
    }
    for (uint32_t id = 0; id < kParameterCount; ++id)
        plugin.setParameter(id, engine[id]);
    EXPECT_TRUE(journal.entries().empty());
    std::lock_guard lock(plugintest::engineLockOf(plugin));
    EXPECT_EQ(plugintest::engineOf(plugin).parameters().pendingCount(), pending);
}

TEST_F(PluginCore, HostValuesOutsideTheRangeAreHeldToWhatTheEngineApplies)
{
    struct Case
    {
        const char* what;
        float value;
        float held;
    };
    const Case cases[] = {
        {"above one", 1.7f, 1.0f},
        {"below zero", -0.3f, 0.0f},
        {"infinitely high", std::numeric_limits<float>::infinity(), 1.0f},
        {"infinitely low", -std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : cases)
    {
        plugin.setParameter(19, 0.5f);
        plugin.setParameter(19, c.value);
        EXPECT_EQ(plugin.getParameter(19), c.held) << c.what;
        EXPECT_EQ(engineValues(plugin)[19], c.held) << c.what;
    }

    plugin.setParameter(19, 0.25f);
    journal.clear();
    log.clear();
    plugin.setParameter(19, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(plugin.getParameter(19), 0.25f);
    EXPECT_EQ(engineValues(plugin)[19], 0.25f);
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_EQ(log.messages(), (Entries{"Ignoring parameter 19 without a value"}));
}

TEST_F(PluginCore, NameEndReachesTheHostAsSpacesAndStaysInTheSingle)
{
    // "Stored" pads the name with zero bytes; the characters after its end are spaces, value 0,
    // for the engine (whose values the bank chunk keeps) and the host alike.
    Single single = renamed(plugin, 0, "Stored");
    Bytes dump;
    ASSERT_TRUE(zulib::Sysex::writeSingles(dump, single, 0, zulib::StorageLocation::I, 0));
    ASSERT_TRUE(plugin.setState(dump, true));
    {
        std::lock_guard lock(plugintest::engineLockOf(plugin));
        ASSERT_EQ(plugintest::engineOf(plugin).normalizedValue(7), 0.0f);
    }
    EXPECT_EQ(plugin.getParameter(7), 0.0f);
    const Entries entries = journal.entries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), entry("host", "parameter", 7, 0.0f)), entries.end());

    // The host's value fed back does not overwrite the padding.
    Single stored;
    plugin.getCurrentSingle(stored);
    EXPECT_EQ(std::memcmp(stored.name, single.name, sizeof single.name), 0);
}

TEST_F(PluginCore, EditorEditsAreSentAsParameterChangeMessages)
{
    EXPECT_TRUE(plugin.sendParameterChange(10, 1.0f));
    EXPECT_FALSE(plugin.sendParameterChange(27, 1.0f));
    // The message leaves with the next block, on the thread that renders it.
    EXPECT_TRUE(host.sentMessages().empty());
    render(32);
    EXPECT_EQ(host.sentMessages(),
              (std::vector<Bytes>{{0xF0, 0x40, 0x00, 0x10, 0x00, 0x03, 3, 0x00, 99, 0xF7}}));
    EXPECT_TRUE(journal.entries().empty());
}

TEST_F(PluginCore, AFullMidiOutputIsLoggedOnceAndItsDropsCountedWhenItEmpties)
{
    // Nothing renders, so the host takes nothing: the output fills and refuses the rest.
    const size_t extra = 40;
    for (size_t i = 0; i < zulib::MidiOutQueue::kMessages + extra; ++i)
        EXPECT_TRUE(plugin.sendParameterChange(10, 1.0f));
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "No room for MIDI messages to the host: dropping them until it takes its output"}));

    render(32);
    EXPECT_EQ(host.sentMessages().size(), zulib::MidiOutQueue::kMessages);
    log.clear();
    EXPECT_TRUE(plugin.sendParameterChange(10, 1.0f));
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"The host takes MIDI output again; " + std::to_string(extra) +
                                        " messages to it were dropped"}));
}

// --- Bank queries --------------------------------------------------------------------------

TEST_F(PluginCore, FindingIgnoresCaseAndStopsAtTheLimit)
{
    ASSERT_TRUE(plugin.setSingles(10, {renamed(plugin, 10, "GLASSHARP"), renamed(plugin, 11, "xglassx")}));
    std::vector<uint32_t> found;
    ASSERT_TRUE(plugin.findSingles(found, "glass", 768));
    EXPECT_NE(std::find(found.begin(), found.end(), 10u), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), 11u), found.end());
    for (uint32_t index : found)
    {
        Single single;
        plugin.getSingle(single, index);
        std::string name = single.name;
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(name.find("glass"), std::string::npos) << index;
    }

    ASSERT_TRUE(plugin.findSingles(found, "", 5));
    EXPECT_EQ(found, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(plugin.findSingles(found, "no single is called this", 5));
    EXPECT_TRUE(found.empty());

    Single untouched = renamed(plugin, 0, "Untouched");
    EXPECT_FALSE(plugin.getSingle(untouched, plugin.getSingleCount()));
    EXPECT_STREQ(untouched.name, "Untouched");
}

// Every reader of the bank shows the single at index as expected: a single, a page listing, the
// modified mark, the search and the bank chunk.
void expectReadersShow(zulib::Plugin& plugin, uint32_t index, const Single& expected)
{
    Single single;
    ASSERT_TRUE(plugin.getSingle(single, index));
    EXPECT_EQ(single, expected);

    Single factory;
    ASSERT_TRUE(plugin.getFactorySingle(factory, index));
    std::vector<zulib::SingleListing> page;
    plugin.listSingles({index}, page);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].single, expected);
    EXPECT_EQ(page[0].modified, !(expected == factory));
    EXPECT_EQ(plugin.isSingleModified(index), !(expected == factory));

    std::vector<uint32_t> found;
    plugin.findSingles(found, expected.name, plugin.getSingleCount());
    EXPECT_NE(std::find(found.begin(), found.end(), index), found.end());

    Bytes chunk;
    ASSERT_TRUE(plugin.getState(chunk, false));
    zulib::EngineState state;
    ASSERT_TRUE(zulib::Engine::loadState(chunk, state));
    EXPECT_EQ(state.singles[index], expected);
}

// A one-single dump to index (0..127): internal or external storage, lower or upper half.
Bytes singleDump(const Single& single, uint32_t index)
{
    using zulib::StorageLocation;
    const int number = static_cast<int>(index % 64);
    const StorageLocation location = index < 64 ? (number < 32 ? StorageLocation::I : StorageLocation::i)
                                                : (number < 32 ? StorageLocation::E : StorageLocation::e);
    Bytes dump;
    EXPECT_TRUE(zulib::Sysex::writeSingles(dump, single, 0, location, number));
    return dump;
}

Single engineSingle(zulib::Plugin& plugin, uint32_t index)
{
    std::lock_guard lock(plugintest::engineLockOf(plugin));
    return plugintest::engineOf(plugin).single(index);
}

TEST_F(PluginCore, ReadersSeeEveryChangeOfTheBankWhereverItWasMade)
{
    // The editor stores a single.
    const Single stored = renamed(plugin, 5, "Stored");
    ASSERT_TRUE(plugin.storeSingle(5, stored));
    expectReadersShow(plugin, 5, stored);

    // A dump arrives on the MIDI input and the audio thread stores it.
    const Single received = renamed(plugin, 9, "Received");
    plugin.addMidiEvent(sysexEvent(singleDump(received, 9), 0));
    render(64);
    expectReadersShow(plugin, 9, received);

    // A host parameter ramp: the engine writes each step into the current single as it renders.
    ASSERT_TRUE(plugin.setSingle(20));
    const uint8_t volumeBefore = engineSingle(plugin, 20).volume;
    plugin.setParameter(10, 0.2f); // the single's volume
    for (int block = 0; block < 40; ++block)
        render(512);
    const Single ramped = engineSingle(plugin, 20);
    ASSERT_NE(ramped.volume, volumeBefore);
    expectReadersShow(plugin, 20, ramped);
}

TEST_F(PluginCore, RestoringKeepsADamagedGroupWithTheChangesItHadReceived)
{
    // A chunk of renamed singles whose dump of group 2 (singles 64 to 95) is damaged.
    std::vector<Single> chunkSingles;
    for (uint32_t i = 0; i < plugin.getSingleCount(); ++i)
        chunkSingles.push_back(renamed(plugin, i, ("Chunk " + std::to_string(i)).c_str()));
    ASSERT_TRUE(plugin.setSingles(0, chunkSingles));
    Bytes chunk;
    ASSERT_TRUE(plugin.getState(chunk, false));
    const size_t bankStart = 504 + host.record.size();
    chunk[bankStart + 2 * 2825 + 8 + 88 * 6 + 30] ^= 0x01; // a data byte of single 70

    // Meanwhile the bank moves on: the factory singles back, and a dump received into group 2.
    std::vector<Single> factory(plugin.getSingleCount());
    for (uint32_t i = 0; i < plugin.getSingleCount(); ++i)
        ASSERT_TRUE(plugin.getFactorySingle(factory[i], i));
    ASSERT_TRUE(plugin.setSingles(0, factory));
    const Single received = renamed(plugin, 70, "Received");
    plugin.addMidiEvent(sysexEvent(singleDump(received, 70), 0));
    render(64);

    ASSERT_TRUE(plugin.setState(chunk, false));
    expectReadersShow(plugin, 70, received);
    expectReadersShow(plugin, 64, factory[64]);
    expectReadersShow(plugin, 63, chunkSingles[63]);
    expectReadersShow(plugin, 96, chunkSingles[96]);
    for (uint32_t i = 0; i < plugin.getSingleCount(); ++i)
    {
        Single single;
        ASSERT_TRUE(plugin.getSingle(single, i));
        EXPECT_EQ(single, engineSingle(plugin, i)) << i;
    }
}

TEST_F(PluginCore, ReadingTheBankWaitsForTheEngineOnlyToTakeItsChanges)
{
    const Single stored = renamed(plugin, 3, "Waiting");
    ASSERT_TRUE(plugin.storeSingle(3, stored));

    // A change not yet taken: the reader waits for the engine lock and then reads it.
    std::unique_lock engineLock(plugintest::engineLockOf(plugin));
    auto changed = std::async(std::launch::async,
                              [&]
                              {
                                  Single single;
                                  plugin.getSingle(single, 3);
                                  return single;
                              });
    EXPECT_EQ(changed.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    engineLock.unlock();
    EXPECT_EQ(changed.get(), stored);

    // Every change taken: a reader of the bank does not need the engine lock.
    engineLock.lock();
    auto unchanged = std::async(std::launch::async,
                                [&]
                                {
                                    Single single;
                                    std::vector<uint32_t> found;
                                    Single factory;
                                    return plugin.getSingleCount() == 768 && plugin.getSingle(single, 3) &&
                                           single == stored && plugin.findSingles(found, "waiting", 768) &&
                                           found == std::vector<uint32_t>{3} && plugin.isSingleModified(3) &&
                                           plugin.getFactorySingle(factory, 3) && !(factory == stored);
                                });
    const bool done = unchanged.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    engineLock.unlock();
    ASSERT_TRUE(done);
    EXPECT_TRUE(unchanged.get());
}

// A host that asks for the program's single when told the program changed, as a host reads the
// program's name for its display.
class NameReadingHost : public plugintest::Host
{
public:
    using plugintest::Host::Host;
    void onProgramChanged(uint32_t index) override
    {
        plugintest::Host::onProgramChanged(index);
        Single single;
        if (plugin != nullptr && plugin->getSingle(single, index))
            names.push_back(single.name);
    }
    zulib::Plugin* plugin = nullptr;
    std::vector<std::string> names;
};

TEST(PluginLocks, AHostMayReadTheBankWhenToldOfAChange)
{
    testsupport::LogCapture log;
    plugintest::Journal journal;
    NameReadingHost host(journal);
    zulib::Plugin plugin(host);
    host.plugin = &plugin;
    Bytes bank;
    ASSERT_TRUE(plugin.getState(bank, false));
    ASSERT_TRUE(plugin.setSingles(7, {renamed(plugin, 7, "Seventh")}));
    // Each call tells the host of a program change after it let go of its locks.
    auto calls = std::async(std::launch::async,
                            [&]
                            {
                                plugin.setSingle(7);
                                plugin.setState(bank, false);
                                return true;
                            });
    ASSERT_EQ(calls.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(calls.get());
    Single factory;
    ASSERT_TRUE(plugin.getFactorySingle(factory, 0));
    EXPECT_EQ(host.names, (std::vector<std::string>{"Seventh", factory.name}));
}

// --- Audio ---------------------------------------------------------------------------------

struct Played
{
    std::vector<float> left;
    std::vector<float> right;
    Entries journal;
};

// Plays a fixed phrase, cutting the timeline into blocks whose sizes cycle through blockSizes.
Played play(float hostRate, const std::vector<int>& blockSizes, int total = 12000)
{
    struct Timed
    {
        int frame;
        MidiEvent event;
    };
    const std::vector<Timed> phrase{
        {0, shortEvent(0x90, 60, 100, 0)},    {5, shortEvent(0x90, 64, 90, 0)},
        {900, shortEvent(0xE0, 0, 80, 0)},    {1500, shortEvent(0x80, 60, 0, 0)},
        {2001, shortEvent(0xC0, 3, 0, 0)},    {2002, shortEvent(0x90, 67, 127, 0)},
        {4000, shortEvent(0xB0, 10, 20, 0)},  {4500, shortEvent(0xB0, 1, 127, 0)},
        {7000, shortEvent(0x90, 48, 60, 0)},  {9000, shortEvent(0xB0, 123, 0, 0)},
        {9001, shortEvent(0x90, 72, 100, 0)},
    };
    testsupport::LogCapture quiet;
    plugintest::Journal journal;
    plugintest::Host host(journal);
    zulib::Plugin plugin(host);
    host.attach(plugin);
    plugin.setSampleRate(hostRate);

    Played played;
    played.left.assign(static_cast<size_t>(total), std::numeric_limits<float>::quiet_NaN());
    played.right = played.left;
    size_t next = 0;
    int position = 0;
    for (size_t b = 0; position < total; ++b)
    {
        const int frames = std::min(blockSizes[b % blockSizes.size()], total - position);
        for (; next < phrase.size() && phrase[next].frame < position + frames; ++next)
        {
            MidiEvent event = phrase[next].event;
            event.sampleOffset = phrase[next].frame - position;
            plugin.addMidiEvent(event);
        }
        float* outputs[2] = {played.left.data() + position, played.right.data() + position};
        plugin.process(outputs, frames);
        position += frames;
    }
    played.journal = journal.entries();
    EXPECT_TRUE(quiet.messages().size() >= 2u); // the program change switched (log and dump)
    return played;
}

double peak(const std::vector<float>& signal)
{
    double result = 0;
    for (float sample : signal)
        result = std::max(result, static_cast<double>(std::fabs(sample)));
    return result;
}

class PluginAtRate : public testing::TestWithParam<float>
{
};

TEST_P(PluginAtRate, OutputIsFilledAndTheSameWhateverTheBlockSize)
{
    const float hostRate = GetParam();
    const Played reference = play(hostRate, {512});
    ASSERT_GT(peak(reference.left), 0.01);
    for (const std::vector<int>& sizes :
         std::vector<std::vector<int>>{{1}, {4096}, {3, 700, 64, 1, 2048, 17}})
    {
        SCOPED_TRACE("first block size " + std::to_string(sizes.front()));
        const Played played = play(hostRate, sizes);
        for (size_t j = 0; j < played.left.size(); ++j)
        {
            ASSERT_FALSE(std::isnan(played.left[j])) << j;
            ASSERT_EQ(played.left[j], reference.left[j]) << j;
            ASSERT_EQ(played.right[j], reference.right[j]) << j;
        }
        EXPECT_EQ(played.journal, reference.journal);
    }
}

INSTANTIATE_TEST_SUITE_P(HostRates, PluginAtRate, testing::Values(44100.0f, 49920.0f, 96000.0f, 384000.0f),
                         [](const testing::TestParamInfo<float>& rate)
                         { return std::to_string(static_cast<int>(rate.param)); });

TEST_F(PluginCore, AtTheEngineRateTheEngineRendersStraightIntoTheHostBuffers)
{
    plugin.setSampleRate(49920.0f);
    plugin.resume();
    {
        std::lock_guard lock(plugintest::engineLockOf(plugin));
        ASSERT_NE(plugintest::engineOf(plugin).rateConverter(), nullptr);
        EXPECT_EQ(plugintest::engineOf(plugin).engineRate(), 49920.0f);
    }
    plugin.addMidiEvent(shortEvent(0x90, 60, 100, 3));
    std::vector<float> left(300), right(300);
    float* outputs[2] = {left.data(), right.data()};
    plugin.process(outputs, 300);

    // The same engine driven directly renders the same samples.
    plugintest::Journal otherJournal;
    plugintest::Host otherHost(otherJournal);
    zulib::Plugin other(otherHost);
    std::vector<float> directLeft(300), directRight(300);
    float* direct[2] = {directLeft.data(), directRight.data()};
    {
        std::lock_guard lock(plugintest::engineLockOf(other));
        plugintest::engineOf(other).setHostSampleRate(49920.0f);
        plugintest::engineOf(other).process(direct, 300, {shortEvent(0x90, 60, 100, 3)});
    }
    EXPECT_EQ(left, directLeft);
    EXPECT_EQ(right, directRight);
    EXPECT_GT(peak(left), 0.0);
}

TEST_F(PluginCore, FirstBlockAfterARateChangeIsFilled)
{
    for (float rate : {48000.0f, 192000.0f, 22050.0f})
    {
        SCOPED_TRACE(rate);
        plugin.setSampleRate(rate);
        plugin.addMidiEvent(shortEvent(0x90, 60, 100, 0));
        std::vector<float> left(777, std::numeric_limits<float>::quiet_NaN()), right = left;
        float* outputs[2] = {left.data(), right.data()};
        plugin.process(outputs, 777);
        for (size_t j = 0; j < left.size(); ++j)
            ASSERT_FALSE(std::isnan(left[j]) || std::isnan(right[j])) << j;
        EXPECT_GT(peak(left), 0.0);
        plugin.addMidiEvent(shortEvent(0x80, 60, 0, 0));
        render(64);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PluginCore, RateChangesKeepOrReplaceTheConverter)
{
    const auto converter = [this]
    {
        std::lock_guard lock(plugintest::engineLockOf(plugin));
        return static_cast<zulib::Resampler*>(plugintest::engineOf(plugin).rateConverter());
    };
    zulib::Resampler* const first = converter();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->hostRate(), 44100.0f);

    // The same rate again keeps the converter; rates that are not positive numbers are ignored.
    plugin.setSampleRate(44100.0f);
    plugin.resume();
    for (float invalid :
         {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        log.clear();
        plugin.setSampleRate(invalid);
        plugin.resume();
        EXPECT_EQ(log.lines().size(), 1u) << invalid;
    }
    EXPECT_EQ(converter(), first);

    // A new rate is taken when the host switches processing on; only the last of several counts.
    plugin.setSampleRate(96000.0f);
    plugin.setSampleRate(48000.0f);
    EXPECT_EQ(converter(), first);
    plugin.resume();
    ASSERT_NE(converter(), first);
    EXPECT_EQ(converter()->hostRate(), 48000.0f);
    {
        std::lock_guard lock(plugintest::engineLockOf(plugin));
        EXPECT_EQ(plugintest::engineOf(plugin).hostSampleRate(), 48000.0f);
    }

    // A host that plays without switching processing on gets the new rate at the next block.
    plugin.setSampleRate(22050.0f);
    render(64);
    EXPECT_EQ(converter()->hostRate(), 22050.0f);
}

TEST_F(PluginCore, EventsOutOfOrderOrBeyondTheBlockTakeEffectInTheirBlock)
{
    // Through the converter an event is rendered when the engine reaches its frame, which the
    // converter's delay may put into the next host block; it still comes before that block's own.
    for (float rate : {49920.0f, 44100.0f})
    {
        SCOPED_TRACE(rate);
        plugin.setSampleRate(rate);
        plugin.setSingle(0);
        journal.clear();
        plugin.addMidiEvent(shortEvent(0xC0, 5, 0, 50));
        plugin.addMidiEvent(shortEvent(0xC0, 7, 0, 10));
        plugin.addMidiEvent(shortEvent(0xC0, 9, 0, 1000));
        render(64);
        plugin.addMidiEvent(shortEvent(0xC0, 11, 0, 0));
        render(64);
        render(64);
        // The editor hears of each switch as it happens; the host of the last one of each block.
        Entries programs;
        Entries hostPrograms;
        for (const std::string& e : journal.entries())
        {
            if (e.rfind("editor program", 0) == 0)
                programs.push_back(e);
            if (e.rfind("host program", 0) == 0)
                hostPrograms.push_back(e);
        }
        EXPECT_EQ(programs, (Entries{entry("editor", "program", 7), entry("editor", "program", 5),
                                     entry("editor", "program", 9), entry("editor", "program", 11)}));
        ASSERT_FALSE(hostPrograms.empty());
        EXPECT_EQ(hostPrograms.back(), entry("host", "program", 11));
    }
}

// SysEx waits for the engine in room reserved up front: a message that finds none is refused
// whole with one log line, and the room comes back once the engine has read its messages.
TEST_F(PluginCore, SysexWaitsInFixedRoomAndWhatDoesNotFitIsRefusedWhole)
{
    const Bytes reply{0xF0, 0x40, 0x00, 0x61, 0x00, 0x03, 0xF7};
    // A machine-ID request; bytes after its end are outside any message and ignored.
    const auto request = [](size_t size)
    {
        Bytes bytes{0xF0, 0x40, 0x00, 0x60, 0xF7};
        bytes.resize(size, 0x00);
        return bytes;
    };
    constexpr size_t kBuffers = zulib::SysexStore::kBuffers;
    constexpr size_t kCapacity = zulib::SysexStore::kCapacity;
    struct Case
    {
        const char* what;
        std::vector<size_t> sizes; // the messages of one block
        size_t answered;
        size_t refused;
    };
    const Case cases[] = {
        {"as many as there is room for", std::vector<size_t>(kBuffers, 5), kBuffers, 0},
        {"one more than there is room for", std::vector<size_t>(kBuffers + 1, 5), kBuffers, 1},
        {"as long as the room", {kCapacity}, 1, 0},
        {"longer than the room, between two that fit", {5, kCapacity + 1, 5}, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        host.clearSent();
        log.clear();
        for (size_t size : c.sizes)
            plugin.addMidiEvent(sysexEvent(request(size), 0));
        EXPECT_EQ(log.lines().size(), c.refused);
        for (size_t i = 0; i < log.lines().size(); ++i)
            EXPECT_EQ(log.function(i), "zulib::SysexStore::take");
        render(64);
        render(64);
        EXPECT_EQ(host.sentMessages(), std::vector<Bytes>(c.answered, reply));
    }

    // Messages still waiting in the converter when the rate changes go with it, as every event
    // does; their room comes back with the next block.
    for (size_t i = 0; i < kBuffers; ++i)
        plugin.addMidiEvent(sysexEvent(request(5), 0));
    render(1);
    plugin.setSampleRate(48000.0f);
    plugin.resume();
    render(1);
    log.clear();
    for (size_t i = 0; i < kBuffers; ++i)
        plugin.addMidiEvent(sysexEvent(request(5), 0));
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST_F(PluginCore, EmptyBlockKeepsItsEventsForTheNext)
{
    plugin.addMidiEvent(sysexEvent({0xF0, 0x40, 0x00, 0x60, 0xF7}, 0));
    plugin.process(nullptr, 0);
    EXPECT_TRUE(host.sentMessages().empty());
    render(32);
    EXPECT_EQ(host.sentMessages(), (std::vector<Bytes>{{0xF0, 0x40, 0x00, 0x61, 0x00, 0x03, 0xF7}}));
}

} // namespace
