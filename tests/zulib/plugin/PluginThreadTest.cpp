// The plug-in core under concurrent use, built with ThreadSanitizer: an audio thread renders blocks
// with MIDI events (notes, controllers, program changes, SysEx requests and parameter changes)
// while two other threads set parameters, switch, store and reset singles, send edits, read the
// bank and save and load state. Any data race makes ThreadSanitizer fail the run; afterwards every
// notification must have arrived.

#include "zulib/plugin/Plugin.h"

#include "PluginTestSupport.h"
#include "base/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{

using plugintest::shortEvent;
using plugintest::sysexEvent;

// Each thread does a fixed amount of work, so a slow machine takes longer instead of failing.
constexpr int kParameterRounds = 6000;
constexpr int kStateRounds = 400;
constexpr int kMinimumBlocks = 200;

std::atomic<int> g_logLines{0};

uint32_t draw(std::mt19937& random)
{
    return static_cast<uint32_t>(random());
}

void countLine(void*, std::string_view)
{
    g_logLines.fetch_add(1, std::memory_order_relaxed);
}

const std::vector<uint8_t> kMachineIdRequest{0xF0, 0x40, 0x00, 0x60, 0xF7};
const std::vector<uint8_t> kMachineIdReply{0xF0, 0x40, 0x00, 0x61, 0x00, 0x03, 0xF7};

TEST(PluginThreads, ConcurrentCallersRaceNowhereAndLoseNoNotification)
{
    const base::LogSinkBinding previousSink = base::setLogSink(&countLine, nullptr);
    plugintest::Journal journal;
    plugintest::Host host(journal);
    plugintest::Editor editor(journal);
    // The host is attached before the sample rate, resume and editor calls, so notifications from
    // setup onward reach the journal.
    zulib::Plugin plugin(host);
    host.attach(plugin);
    plugin.setSampleRate(44100.0f);
    plugin.resume();
    plugin.setEditor(&editor);

    // Cleared only after both host threads have joined, so the audio thread renders for as long as
    // any other caller is active.
    std::atomic<bool> running{true};
    std::atomic<int> machineIdRequests{0};
    std::atomic<int> runsStored{0};
    std::atomic<int> blocks{0};

    std::thread audio(
        [&]
        {
            std::mt19937 random(1);
            std::vector<float> left(512), right(512);
            float* outputs[2] = {left.data(), right.data()};
            // Keeps rendering while the other threads work, and at least the minimum.
            while (running.load() || blocks.load() < kMinimumBlocks)
            {
                // Offsets run from 0 to 599 while a block has 512 frames, so an offset of, say,
                // 550 lies beyond the current block.
                const auto offset = [&] { return static_cast<int32_t>(draw(random) % 600); }; // some beyond
                // Notes fall in 36..83: 36 plus a remainder from 0 to 47.
                const uint8_t note = static_cast<uint8_t>(36 + draw(random) % 48);
                plugin.addMidiEvent(shortEvent(0x90, note, 100, offset()));
                plugin.addMidiEvent(
                    shortEvent(0x80, static_cast<uint8_t>(36 + draw(random) % 48), 0, offset()));
                plugin.addMidiEvent(shortEvent(0xB0, 1, static_cast<uint8_t>(draw(random) % 128), offset()));
                // About one block in eight also gets a program change, to a program from 0 to 63.
                if (draw(random) % 8 == 0)
                    plugin.addMidiEvent(
                        shortEvent(0xC0, static_cast<uint8_t>(draw(random) % 64), 0, offset()));
                if (draw(random) % 4 == 0)
                {
                    plugin.addMidiEvent(sysexEvent(kMachineIdRequest, offset()));
                    // Counted when queued; the final check expects exactly one reply per request.
                    machineIdRequests.fetch_add(1);
                }
                if (draw(random) % 4 == 0) // volume of the current single
                    plugin.addMidiEvent(sysexEvent({0xF0, 0x40, 0x00, 0x10, 0x00, 0x03, 3, 0x00,
                                                    static_cast<uint8_t>(draw(random) % 100), 0xF7},
                                                   offset()));
                // Events queued above and events the host threads queue concurrently are consumed
                // here.
                plugin.process(outputs, 512);
                blocks.fetch_add(1);
            }
        });

    std::thread host1(
        [&]
        {
            std::mt19937 random(2);
            for (int round = 0; round < kParameterRounds; ++round)
            {
                // Values step by 1/999 across 0..1; a draw of 999 gives exactly 1.0.
                const uint32_t id = draw(random) % zulib::kParameterCount;
                plugin.setParameter(id, static_cast<float>(draw(random) % 1000) / 999.0f);
                (void)plugin.getParameter(id);
                if (draw(random) % 16 == 0)
                    plugin.setSingle(draw(random) % 768);
                if (draw(random) % 16 == 0)
                    plugin.sendParameterChange(draw(random) % 107, 0.5f);
                if (draw(random) % 32 == 0)
                    plugin.addMidiEvent(shortEvent(0x90, 60, 90, 0));
                if (draw(random) % 64 == 0)
                {
                    std::vector<uint32_t> found;
                    plugin.findSingles(found, "a", 20);
                }
                if (draw(random) % 64 == 0)
                {
                    std::vector<zulib::SingleListing> page;
                    plugin.listSingles({draw(random) % 768, draw(random) % 768}, page);
                    (void)plugin.isSingleModified(draw(random) % 768);
                }
            }
        });

    std::thread host2(
        [&]
        {
            std::mt19937 random(3);
            std::vector<uint8_t> chunk;
            for (int round = 0; round < kStateRounds; ++round)
            {
                // Clearing the low bit makes the pair start at an even number: current 7 gives 6
                // and 7.
                const uint32_t first = plugin.getCurrentSingleIndex() & ~1u;
                std::vector<zulib::Single> run(2);
                plugin.getSingle(run[0], first);
                plugin.getSingle(run[1], first + 1);
                std::snprintf(run[0].name, sizeof run[0].name, "Run %d", round);
                // Only successful stores are counted; the journal must later hold exactly this
                // many singles notifications for the host and for the editor.
                if (plugin.setSingles(first, run))
                    runsStored.fetch_add(1);
                // Resets the second single of the pair just stored, racing with the audio thread
                // and host1.
                plugin.resetSingle(first + 1);

                std::vector<uint8_t> current;
                // The state flagged true is read and written back each round; the state flagged
                // false is read and written back only on rounds 0, 8, 16 and so on.
                if (plugin.getState(current, true))
                    plugin.setState(current, true);
                if (round % 8 == 0)
                {
                    chunk.clear();
                    if (plugin.getState(chunk, false))
                        plugin.setState(chunk, false);
                }
                // A pause of 0 to 499 microseconds varies how the rounds interleave with the other
                // threads.
                std::this_thread::sleep_for(std::chrono::microseconds(draw(random) % 500));
            }
        });

    host1.join();
    host2.join();
    // Set only after both host threads finish, so the audio thread stops once kMinimumBlocks
    // blocks have also been rendered.
    running.store(false);
    audio.join();

    // Requests still waiting in the converter's delay are answered by the next blocks.
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    // Four more blocks give requests still inside the converter's delay time to produce their
    // replies.
    for (int i = 0; i < 4; ++i)
        plugin.process(outputs, 512);
    // The previous sink is restored before any expectation can fail and return early.
    base::setLogSink(previousSink.sink, previousSink.context);

    EXPECT_GE(blocks.load(), kMinimumBlocks);
    EXPECT_GT(runsStored.load(), 0);

    int replies = 0;
    for (const std::vector<uint8_t>& message : host.sentMessages())
        replies += message == kMachineIdReply ? 1 : 0;
    // Only messages byte-for-byte equal to kMachineIdReply count as replies.
    EXPECT_EQ(replies, machineIdRequests.load());

    const std::vector<std::string> entries = journal.entries();
    int hostRuns = 0, editorRuns = 0;
    std::string lastHostProgram, lastEditorProgram;
    for (const std::string& e : entries)
    {
        // rfind at position 0 is a prefix test on each journal entry.
        hostRuns += e.rfind("host singles", 0) == 0 ? 1 : 0;
        editorRuns += e.rfind("editor singles", 0) == 0 ? 1 : 0;
        if (e.rfind("host program", 0) == 0)
            lastHostProgram = e;
        if (e.rfind("editor program", 0) == 0)
            lastEditorProgram = e;
    }
    // Each successful setSingles must have produced exactly one host notification and one editor
    // notification, neither lost nor duplicated.
    EXPECT_EQ(hostRuns, runsStored.load());
    EXPECT_EQ(editorRuns, runsStored.load());
    const uint32_t current = plugin.getCurrentSingleIndex();
    // The last program notification each side received must name the single that is current at the
    // end.
    EXPECT_EQ(lastHostProgram, plugintest::entry("host", "program", current));
    EXPECT_EQ(lastEditorProgram, plugintest::entry("editor", "program", current));

    // The bank as its readers see it is the engine's own.
    std::vector<zulib::Single> seen(plugin.getSingleCount());
    for (uint32_t i = 0; i < seen.size(); ++i)
        ASSERT_TRUE(plugin.getSingle(seen[i], i));

    // Every value the engine holds has reached the host's view (which holds values to 0..1).
    std::lock_guard lock(plugintest::engineLockOf(plugin));
    for (uint32_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], plugintest::engineOf(plugin).single(i)) << i;
    // The host view clamps engine values, so an engine value above 1 must read back as 1.0.
    for (int id = 0; id < zulib::kParameterCount; ++id)
        EXPECT_EQ(plugin.getParameter(static_cast<uint32_t>(id)),
                  std::clamp(plugintest::engineOf(plugin).normalizedValue(id), 0.0f, 1.0f))
            << id;
}

} // namespace
