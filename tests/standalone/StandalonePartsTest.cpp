// orvo's parts that need no device or window: the message rings between threads, the timing of
// live MIDI, the live host with the built Orvo.so, the computer keyboard, the state file, its
// lock and its writer, and the command line.

#include "ComputerKeyboard.h"
#include "EventTiming.h"
#include "LiveHost.h"
#include "MessageRing.h"
#include "Options.h"
#include "StateFile.h"
#include "StateLock.h"
#include "StateWriter.h"
#include "platform/vst24/InstrumentLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace
{
using namespace orvo;
namespace fs = std::filesystem;

std::vector<uint8_t> popAll(MessageRing& ring)
{
    std::vector<uint8_t> all;
    while (const size_t size = ring.nextSize())
    {
        std::vector<uint8_t> message(size);
        ring.pop(message.data());
        all.insert(all.end(), message.begin(), message.end());
        all.push_back(0xFF); // a separator no MIDI message of the tests contains
    }
    return all;
}

TEST(MessageRing, KeepsMessagesWholeAndInOrderAcrossTheWrap)
{
    MessageRing ring(64);
    const std::vector<uint8_t> note = {0x90, 60, 100};
    const std::vector<uint8_t> sysex = {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0xF7};
    // Round after round, so the records cross the end of the buffer in every position.
    for (int round = 0; round < 40; ++round)
    {
        ASSERT_TRUE(ring.push(note.data(), note.size()));
        ASSERT_TRUE(ring.push(sysex.data(), sysex.size()));
        std::vector<uint8_t> expected;
        for (const std::vector<uint8_t>* message : {&note, &sysex})
        {
            for (const uint8_t byte : *message)
                expected.push_back(byte);
            expected.push_back(0xFF);
        }
        ASSERT_EQ(popAll(ring), expected) << "round " << round;
    }
    EXPECT_EQ(ring.takeDropped(), 0u);
}

TEST(MessageRing, RefusesWhatDoesNotFitAndCountsIt)
{
    MessageRing ring(64);
    const std::vector<uint8_t> big(57, 0x10); // with its length and frame it needs 65 bytes
    EXPECT_FALSE(ring.push(big.data(), big.size()));
    const std::vector<uint8_t> message(20, 0x20);
    EXPECT_TRUE(ring.push(message.data(), message.size()));
    EXPECT_TRUE(ring.push(message.data(), message.size()));
    EXPECT_FALSE(ring.push(message.data(), message.size())); // 3 x 28 > 64
    EXPECT_FALSE(ring.push(message.data(), 0));
    EXPECT_EQ(ring.takeDropped(), 3u);
    EXPECT_EQ(ring.takeDropped(), 0u);
    ring.drop();
    EXPECT_EQ(ring.nextSize(), 20u);
    EXPECT_TRUE(ring.push(message.data(), message.size())); // room again after the drop
}

TEST(MessageRing, CarriesTheArrivalFrameOfTheMessagesThatHaveOne)
{
    MessageRing ring(64);
    const uint8_t note[] = {0x90, 60, 100};
    // Frames on both sides of the wrap of the 32-bit count, and one message without a frame.
    const uint32_t frames[] = {0xFFFFFFF0u, 5u};
    for (int round = 0; round < 10; ++round)
    {
        ASSERT_TRUE(ring.push(note, sizeof note, frames[0]));
        ASSERT_TRUE(ring.push(note, sizeof note));
        ASSERT_TRUE(ring.push(note, sizeof note, frames[1]));
        for (const int expected : {0, -1, 1})
        {
            uint32_t frame = 12345;
            ASSERT_EQ(ring.nextSize(), sizeof note);
            EXPECT_EQ(ring.nextFrame(frame), expected >= 0);
            if (expected >= 0)
            {
                EXPECT_EQ(frame, frames[expected]);
            }
            uint8_t out[3] = {};
            ring.pop(out);
            EXPECT_EQ(out[1], 60);
        }
    }
    EXPECT_EQ(ring.nextSize(), 0u);
}

TEST(MessageRing, HandsOverBetweenTwoThreadsWithoutLoss)
{
    MessageRing ring(256);
    constexpr int kCount = 20000;
    std::thread producer(
        [&]
        {
            for (int i = 0; i < kCount;)
            {
                const uint8_t message[] = {0x90, static_cast<uint8_t>(i % 128),
                                           static_cast<uint8_t>(i / 128 % 128)};
                if (ring.push(message, 1 + static_cast<size_t>(i % 3)))
                    ++i;
                else
                    std::this_thread::yield();
            }
        });
    int received = 0;
    while (received < kCount)
    {
        const size_t size = ring.nextSize();
        if (size == 0)
        {
            std::this_thread::yield();
            continue;
        }
        uint8_t message[3] = {};
        ASSERT_EQ(size, 1 + static_cast<size_t>(received % 3));
        ring.pop(message);
        ASSERT_EQ(message[0], 0x90);
        if (size > 1)
        {
            ASSERT_EQ(message[1], received % 128);
        }
        ++received;
    }
    producer.join();
    EXPECT_EQ(ring.nextSize(), 0u);
}

TEST(EventTiming, FrameDistancesHoldAcrossTheWrapOfTheCount)
{
    EXPECT_EQ(framesBetween(0xFFFFFF00u, 0x100u), 0x200);
    EXPECT_EQ(framesBetween(0x100u, 0xFFFFFF00u), -0x200);
    const SteadyFrames frames(48000);
    // A second is the rate's frames, also after ten days of uptime (where nanoseconds times the
    // rate would overflow 64 bits).
    for (const int64_t uptime : {int64_t{0}, int64_t{864000} * 1000000000 + 123456789})
    {
        EXPECT_EQ(framesBetween(frames.at(uptime), frames.at(uptime + 1000000000)), 48000) << uptime;
        EXPECT_EQ(framesBetween(frames.at(uptime), frames.at(uptime + 250000000)), 12000) << uptime;
    }
}

TEST(EventTiming, BlockStartsFollowTheStreamNotTheCallbacksJitter)
{
    // Callbacks of 256 frames whose wake-ups come up to 2 ms (96 frames) late at random.
    constexpr uint32_t kBlock = 256;
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> late(0, 96);
    BlockStarts starts;
    const uint32_t origin = 0xFFFF0000u; // the count wraps during the run
    uint32_t previous = 0;
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (uint32_t block = 0; block < 3000; ++block)
    {
        const uint32_t due = origin + block * kBlock;
        const uint32_t start = starts.next(due + late(random), kBlock);
        if (block > 0)
        {
            // Consecutive blocks are a block apart, give or take the slow correction.
            EXPECT_NEAR(framesBetween(previous, start), kBlock, 2) << block;
        }
        previous = start;
        if (block >= 1000)
        {
            lowest = std::min(lowest, framesBetween(due, start));
            highest = std::max(highest, framesBetween(due, start));
        }
    }
    // Settled: the wake-ups' 96 frames of jitter shrink to a few frames of wander around their
    // mean lateness.
    EXPECT_LE(highest - lowest, 16) << lowest << ".." << highest;
    EXPECT_GT(lowest, 20);
    EXPECT_LT(highest, 76);

    // A stream that stalled for a second starts over from the clock at once.
    const uint32_t resumed = origin + 3000 * kBlock + 48000;
    EXPECT_EQ(starts.next(resumed, kBlock), resumed);
    EXPECT_EQ(starts.next(resumed + kBlock, kBlock), resumed + kBlock);
}

TEST(EventTiming, ArrivalsKeepTheDriversSpacingWithinTheirBounds)
{
    constexpr double kRate = 48000;
    constexpr uint32_t kMaxLag = 480;
    struct Case
    {
        const char* what;
        uint32_t received;
        double sinceLast;
        uint32_t expected;
    };
    // One input's messages in turn, each with the frame it reached orvo at.
    const Case cases[] = {
        {"the first message: when it came", 10000, 0.5, 10000},
        {"a burst handed over late keeps its spacing", 10300, 0.001, 10048},
        {"", 10300, 0.002, 10144},
        {"never later than it came", 10400, 0.01, 10400},
        {"never more than the longest delay earlier", 12000, 0.0, 11520},
        {"after a pause, the driver's spacing again", 60000, 1.0, 59520},
        {"a stamp that makes no sense counts for nothing", 61000, -1.0, 61000},
        {"", 62000, std::nan(""), 62000},
    };
    ArrivalFrames arrivals(kMaxLag);
    for (const Case& c : cases)
        EXPECT_EQ(arrivals.next(c.received, c.sinceLast, kRate), c.expected) << c.what << " " << c.received;
    ArrivalFrames wrapping(kMaxLag);
    EXPECT_EQ(wrapping.next(0xFFFFFFF0u, 0, kRate), 0xFFFFFFF0u);
    EXPECT_EQ(wrapping.next(0x100u, 0.001, kRate), 0xFFFFFFF0u + 48u); // 48 frames on, across the wrap
}

struct LiveOrvo : ::testing::Test
{
    orvo::LiveHost host;
    vst24::LoadedInstrument instrument;
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(vst24::loadInstrument(std::string(ORVO_BINARY_DIR) + "/Orvo.so", "the test", instrument,
                                          error, &host))
            << error;
        instrument.plugin->start(48000, 256);
        host.attach(instrument.plugin.get(), 48000, 256);
    }
    // Renders blocks of 300 frames (more than the announced 256: the host splits them).
    double renderRms(int blocks)
    {
        std::vector<float> left(300), right(300);
        double sum = 0;
        for (int b = 0; b < blocks; ++b)
        {
            host.render(left.data(), right.data(), 300, static_cast<uint32_t>(b) * 300u);
            for (size_t i = 0; i < left.size(); ++i)
                sum += double(left[i]) * left[i] + double(right[i]) * right[i];
        }
        return std::sqrt(sum / (blocks * 600.0));
    }
};

TEST_F(LiveOrvo, PlaysWhatTheRingsBringAndHandsTheRepliesOn)
{
    orvo::MessageRing& midi = host.addInput();
    orvo::MessageRing& keys = host.addInput();
    EXPECT_EQ(renderRms(20), 0.0);
    const uint8_t noteOn[] = {0x90, 60, 100};
    ASSERT_TRUE(keys.push(noteOn, sizeof noteOn));
    EXPECT_GT(renderRms(40), 0.005);
    EXPECT_EQ(keys.nextSize(), 0u); // taken by the first block

    // A program change says the display changed; a SysEx request gets its reply on the output.
    EXPECT_TRUE(host.takeDisplayChanged()); // the first time: the window shows its first title
    EXPECT_FALSE(host.takeDisplayChanged());
    const uint8_t programChange[] = {0xC0, 0x07};
    const uint8_t request[] = {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0xF7};
    ASSERT_TRUE(midi.push(programChange, sizeof programChange));
    ASSERT_TRUE(midi.push(request, sizeof request));
    renderRms(1);
    // The instrument asks for the display update outside the audio callbacks: with the window's
    // next idle.
    instrument.plugin->idleEditor();
    EXPECT_TRUE(host.takeDisplayChanged());
    EXPECT_EQ(instrument.plugin->dispatch(vst24::PluginRequest::GetProgram), 7);
    std::vector<std::vector<uint8_t>> replies;
    host.takeOutput([&](const uint8_t* bytes, size_t size) { replies.emplace_back(bytes, bytes + size); });
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].size(), 97u);
    EXPECT_EQ(replies[0][7], 5);
    EXPECT_EQ(host.takeDropped(), 0u);
}

// The first frame at which an instance that got one note-on sounds. The blocks are 300 frames
// long (the host splits them at its 256-frame maximum) and the first starts at frame 1000 of the
// time line. The note reaches the host's ring (stamped with the frame it is due at, or not when
// due is empty) as it would live, a block before it is due: before the first block that starts
// at least 256 frames before that frame, or before the first block at all when early is set.
int onsetOfNote(std::optional<uint32_t> due, bool early = false)
{
    orvo::LiveHost host;
    vst24::LoadedInstrument instrument;
    std::string error;
    if (!vst24::loadInstrument(std::string(ORVO_BINARY_DIR) + "/Orvo.so", "the test", instrument, error,
                               &host))
    {
        ADD_FAILURE() << error;
        return -1;
    }
    instrument.plugin->start(48000, 256);
    host.attach(instrument.plugin.get(), 48000, 256);
    orvo::MessageRing& ring = host.addInput();
    const uint8_t noteOn[] = {0x90, 69, 100};
    bool pushed = false;
    std::vector<float> left(300), right(300);
    for (int block = 0; block < 20; ++block)
    {
        const uint32_t start = 1000u + 300u * static_cast<uint32_t>(block);
        if (!pushed && (early || !due || framesBetween(*due - 256u, start) >= 0))
        {
            pushed = due ? ring.push(noteOn, sizeof noteOn, *due) : ring.push(noteOn, sizeof noteOn);
        }
        host.render(left.data(), right.data(), 300, start);
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0.0f || right[i] != 0.0f)
                return block * 300 + static_cast<int>(i);
    }
    return -1;
}

TEST(LiveTiming, EachNoteSoundsAtTheFrameItIsDueAt)
{
    // A note without a frame sounds at once: the instrument's own delay to its first sample.
    const int own = onsetOfNote(std::nullopt);
    ASSERT_GE(own, 0);
    ASSERT_LT(own, 64);
    // Frames across the first block, both sides of the host's split inside the second block
    // (at frame 1556) and in the third.
    for (const uint32_t due : {1000u, 1056u, 1237u, 1356u, 1555u, 1556u, 1706u, 1811u})
    {
        EXPECT_NEAR(onsetOfNote(due), static_cast<int>(due) - 1000 + own, 2) << "due at " << due;
    }
    // Frames that cannot be right on this time line (long past, or far ahead as from another
    // clock) play at once instead of late or never.
    for (const uint32_t due : {0u, 1000u + 48000u * 10u, 0x80000000u})
    {
        EXPECT_NEAR(onsetOfNote(due, true), own, 2) << "due at " << due;
    }
}

TEST_F(LiveOrvo, AnswersThePluginLikeALiveHost)
{
    using vst24::HostRequest;
    auto ask = [&](HostRequest request, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr)
    { return host.answerPlugin(static_cast<int32_t>(request), index, value, ptr, 0); };
    char canDo[] = "sizeWindow";
    EXPECT_EQ(ask(HostRequest::CanDo, 0, 0, canDo), 0); // no window, no resizing
    std::pair<int32_t, int32_t> asked;
    host.setWindowResizer(
        [&](int32_t width, int32_t height)
        {
            asked = {width, height};
            return true;
        });
    EXPECT_EQ(ask(HostRequest::CanDo, 0, 0, canDo), 1);
    EXPECT_EQ(ask(HostRequest::SizeWindow, 800, 450), 1);
    EXPECT_EQ(asked, (std::pair<int32_t, int32_t>{800, 450}));
    EXPECT_EQ(ask(HostRequest::GetSampleRate), 48000);
    EXPECT_EQ(ask(HostRequest::GetBlockSize), 256);
    EXPECT_EQ(ask(HostRequest::GetCurrentProcessLevel), 1); // not the audio thread
    char product[80] = {};
    EXPECT_EQ(ask(HostRequest::GetProductString, 0, 0, product), 1);
    EXPECT_STREQ(product, "orvo");
}

// X key codes of the keys the tests press (evdev code + 8).
constexpr uint8_t kZ = 52, kS = 39, kM = 58, kComma = 59, kQ = 24, kTwo = 11, kRightBracket = 35, kLeft = 113,
                  kRight = 114, kA = 38, kSpace = 65;

struct Sent
{
    uint8_t status, note, velocity;
    bool operator==(const Sent&) const = default;
};

struct KeyboardFixture : ::testing::Test
{
    std::vector<Sent> sent;
    ComputerKeyboard keyboard{[this](uint8_t s, uint8_t n, uint8_t v) { sent.push_back({s, n, v}); }};
    int noteOf(uint8_t keycode)
    {
        sent.clear();
        keyboard.keyDown(keycode);
        keyboard.keyUp(keycode);
        return sent.size() == 2 ? sent[0].note : -1;
    }
};

TEST_F(KeyboardFixture, TwoRowsPlayLikeAPianoAnOctaveApart)
{
    const std::pair<uint8_t, int> cases[] = {
        {kZ, 48}, {kS, 49}, {kM, 59}, {kComma, 60}, {kQ, 60}, {kTwo, 61}, {kRightBracket, 79},
    };
    for (const auto& [keycode, note] : cases)
        EXPECT_EQ(noteOf(keycode), note) << "key code " << int(keycode);
    // Keys outside the rows are not the keyboard's.
    EXPECT_FALSE(keyboard.keyDown(kA));
    EXPECT_FALSE(keyboard.keyDown(kSpace));
    EXPECT_FALSE(keyboard.keyUp(kA));
}

TEST_F(KeyboardFixture, HeldKeysPlayOnceAndOctaveKeysShiftWithinRange)
{
    keyboard.keyDown(kZ);
    keyboard.keyDown(kZ); // the auto-repeat of a held key
    EXPECT_EQ(sent, (std::vector<Sent>{{0x90, 48, ComputerKeyboard::kVelocity}}));
    // The octave moves while the key is held: its release still ends the note it started.
    EXPECT_TRUE(keyboard.keyDown(kRight));
    keyboard.keyUp(kZ);
    EXPECT_EQ(sent.back(), (Sent{0x80, 48, 0}));
    EXPECT_EQ(noteOf(kZ), 60);

    for (int i = 0; i < 20; ++i)
        keyboard.keyDown(kLeft);
    EXPECT_EQ(keyboard.baseNote(), 0);
    for (int i = 0; i < 20; ++i)
        keyboard.keyDown(kRight);
    EXPECT_EQ(keyboard.baseNote(), 108);
    // Notes above 127 do not exist: the key plays nothing.
    EXPECT_EQ(noteOf(kRightBracket), -1);
}

TEST_F(KeyboardFixture, LosingTheFocusEndsEverySoundingNote)
{
    keyboard.keyDown(kZ);
    keyboard.keyDown(kQ);
    sent.clear();
    keyboard.releaseAll();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].status, 0x80);
    EXPECT_EQ(sent[1].status, 0x80);
    sent.clear();
    keyboard.keyUp(kZ); // the late release after the focus came back
    EXPECT_TRUE(sent.empty());
}

struct StateFolder : ::testing::Test
{
    fs::path folder = fs::temp_directory_path() / ("orvo-state-test-" + std::to_string(getpid()));
    void SetUp() override { fs::remove_all(folder); }
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(StateFolder, StatePathFollowsTheConfigurationFolders)
{
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keepConfig = savedConfig ? savedConfig : "";
    const char* savedHome = std::getenv("HOME");
    const std::string keepHome = savedHome ? savedHome : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
    EXPECT_EQ(stateFilePath(), "/tmp/config/orvo/state.bin");
    setenv("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: ignored, as the standard says
    EXPECT_EQ(stateFilePath(), "/home/player/.config/orvo/state.bin");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(stateFilePath(), "/home/player/.config/orvo/state.bin");
    unsetenv("HOME");
    EXPECT_EQ(stateFilePath(), "");
    savedConfig ? setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", keepHome.c_str(), 1) : unsetenv("HOME");
}

TEST_F(StateFolder, WritesWholeFilesInNewFoldersAndReadsThemBack)
{
    const std::string path = (folder / "deep" / "orvo" / "state.bin").string();
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_EQ(readStateFile(path, bytes, error), StateRead::Missing);
    std::vector<uint8_t> first(100000);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(writeStateFile(path, first, error)) << error;
    ASSERT_TRUE(writeStateFile(path, {1, 2, 3}, error)) << error; // replaces, never appends
    EXPECT_EQ(readStateFile(path, bytes, error), StateRead::Read);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "deep" / "orvo"), fs::directory_iterator{}), 1);
}

TEST_F(StateFolder, AWriteThatCannotHappenKeepsTheOldFile)
{
    const std::string path = (folder / "state.bin").string();
    std::string error;
    ASSERT_TRUE(writeStateFile(path, {9, 9}, error));
    // A folder in the temporary file's place makes the write fail before the rename.
    fs::create_directory(path + ".tmp-" + std::to_string(getpid()));
    EXPECT_FALSE(writeStateFile(path, {1}, error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(readStateFile(path, bytes, error), StateRead::Read);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 9}));
}

TEST_F(StateFolder, DamagedFilesAreSetAsideUnderNewNames)
{
    fs::create_directories(folder);
    const std::string path = (folder / "state.bin").string();
    std::string error;
    std::vector<std::string> asides;
    for (int i = 0; i < 2; ++i)
    {
        std::ofstream(path) << "damaged " << i;
        const std::string aside = setStateFileAside(path, error);
        ASSERT_FALSE(aside.empty()) << error;
        EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << aside;
        EXPECT_FALSE(fs::exists(path));
        asides.push_back(aside);
    }
    EXPECT_NE(asides[0], asides[1]); // the second one in the same second does not replace the first
    EXPECT_TRUE(fs::exists(asides[0]) && fs::exists(asides[1]));
    EXPECT_TRUE(setStateFileAside(path, error).empty()); // nothing there any more
}

TEST_F(StateFolder, OneProcessAtATimeHoldsAState)
{
    const std::string path = (folder / "new" / "state.bin").string();
    std::string error;
    StateLock first;
    ASSERT_EQ(first.acquire(path, error), StateLock::Result::Locked) << error; // creates the folder
    {
        // A second holder (here in the same process, as a second orvo would be) is refused and
        // learns who holds it.
        StateLock second;
        EXPECT_EQ(second.acquire(path, error), StateLock::Result::HeldByAnother);
        EXPECT_EQ(second.holder(), getpid());
        // Another state is free.
        StateLock other;
        EXPECT_EQ(other.acquire((folder / "new" / "other.bin").string(), error), StateLock::Result::Locked);
    }
    first.release();
    StateLock third;
    EXPECT_EQ(third.acquire(path, error), StateLock::Result::Locked) << error;

    // A folder that cannot exist (a file stands in its place) is reported, not taken for a lock.
    std::ofstream(folder / "plain") << "a file";
    StateLock impossible;
    EXPECT_EQ(impossible.acquire((folder / "plain" / "state.bin").string(), error),
              StateLock::Result::Failed);
    EXPECT_NE(error.find("plain"), std::string::npos) << error;
}

TEST_F(StateFolder, TheWriterWritesTheNewestStateOnItsOwnThread)
{
    const std::string path = (folder / "orvo" / "state.bin").string();
    std::string error;
    std::vector<std::string> reports;
    std::mutex reportLock;
    auto report = [&](const std::string& line)
    {
        std::lock_guard<std::mutex> lock(reportLock);
        reports.push_back(line);
    };
    {
        StateWriter writer(path, report);
        EXPECT_TRUE(writer.finish()); // nothing handed over yet: nothing failed
        // States handed over in a row: the file ends with the last one whole.
        for (uint8_t round = 1; round <= 20; ++round)
            writer.write(std::vector<uint8_t>(70000, round));
        EXPECT_TRUE(writer.finish());
        EXPECT_FALSE(writer.lastFailed());
        std::vector<uint8_t> bytes;
        ASSERT_EQ(readStateFile(path, bytes, error), StateRead::Read);
        EXPECT_EQ(bytes, std::vector<uint8_t>(70000, 20));
        // What is handed over just before the writer ends is still written.
        writer.write({7, 7, 7});
    }
    std::vector<uint8_t> bytes;
    ASSERT_EQ(readStateFile(path, bytes, error), StateRead::Read);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 7, 7}));
    EXPECT_TRUE(reports.empty());

    // A place that cannot hold the file: the failure is reported once and remembered.
    std::ofstream(folder / "plain") << "a file";
    StateWriter failing((folder / "plain" / "state.bin").string(), report);
    failing.write({1});
    EXPECT_FALSE(failing.finish());
    EXPECT_TRUE(failing.lastFailed());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("cannot save the state: ", 0), 0u) << reports[0];
}

TEST(StandaloneOptions, ParsesTheCommandLine)
{
    struct Case
    {
        std::vector<std::string> arguments;
        bool valid;
        const char* errorPart;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"--audio", "jack:", "--midi", "Keystation", "--midi", "2", "--rate", "48000", "--buffer", "128"},
         true,
         ""},
        {{"--no-audio"}, true, ""},
        {{"--headless", "--verbose"}, true, ""},
        {{"--rate", "100"}, false, "--rate"},
        {{"--buffer", "12x"}, false, "--buffer"},
        {{"--audio"}, false, "needs a value"},
        {{"--no-audio", "--headless"}, false, "nothing to do"},
        {{"--state", "/tmp/second.bin", "--headless"}, true, ""},
        {{"--state"}, false, "needs a value"},
        {{"--state", ""}, false, "needs a file name"},
        {{"--loud"}, false, "unknown option"},
    };
    for (const Case& c : cases)
    {
        Options options;
        std::string error;
        EXPECT_EQ(parseOptions(options, c.arguments, error), c.valid) << c.arguments.size() << " " << error;
        if (!c.valid)
        {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
    Options options;
    std::string error;
    ASSERT_TRUE(parseOptions(options, cases[1].arguments, error));
    EXPECT_EQ(options.audioDevice, "jack:");
    EXPECT_EQ(options.midiPorts, (std::vector<std::string>{"Keystation", "2"}));
    EXPECT_EQ(options.sampleRate, 48000u);
    EXPECT_EQ(options.bufferFrames, 128u);
    EXPECT_EQ(options.statePath, "");
    ASSERT_TRUE(parseOptions(options, {"--state", "/tmp/second.bin"}, error));
    EXPECT_EQ(options.statePath, "/tmp/second.bin");
}

} // namespace
