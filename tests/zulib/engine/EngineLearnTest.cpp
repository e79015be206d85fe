// MIDI learn in the engine: learning and forgetting, reserved controllers, one controller per
// parameter, the whole range with whole parameters on their steps, the change at the
// controller's own sample, and the learned controllers in the state chunk (round trip, chunks
// without them, damaged records, readers that know nothing of them).

#include "EngineTestSupport.h"
#include "zulib/engine/ControllerMap.h"
#include "zulib/patch/Sysex.h"
#include "zulib/tuning/Mts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace enginetest;

namespace
{

constexpr int kVolume = 10; // Common Volume, 1..100
constexpr int kPolyMode = 11;
constexpr int kAmpModS1S2 = zulib::kAmpModS1S2Parameter;
constexpr int kS1KeyTrack = zulib::kSourceKeyTrackParameter;
constexpr int kS1EnvLevel = 59;
constexpr int kMix12 = zulib::kMix12Parameter;

// Records the learn notifications besides what the recording listener keeps.
class LearnListener : public RecordingListener
{
public:
    void onControllerLearned(int controller, int parameter) override
    {
        learned.push_back({controller, parameter});
    }
    void onReservedControllerMoved(int controller) override { reserved.push_back(controller); }
    void onParameterFromController(int parameter) override { moved.push_back(parameter); }

    std::vector<std::pair<int, int>> learned;
    std::vector<int> reserved;
    std::vector<int> moved;
};

struct LearnFixture
{
    LearnFixture() : engine(listener)
    {
        engine.setHostSampleRate(kRate);
        engine.storeSingle(700, testSingle());
        engine.setSingle(700);
    }
    void controller(uint8_t number, uint8_t value, uint8_t channel = 0, int32_t offset = 0)
    {
        render(engine, 1, {shortEvent(static_cast<uint8_t>(0xB0 | channel), number, value, offset)});
    }
    int fieldOf(int id)
    {
        int value = -1;
        EXPECT_TRUE(zulib::ParameterConverter::getValue(value, id, engine.currentSingle()));
        return value;
    }

    testsupport::LogCapture quiet;
    LearnListener listener;
    zulib::Engine engine;
};

std::vector<uint8_t> chunkOf(zulib::Engine& engine)
{
    std::vector<uint8_t> chunk;
    engine.saveState(chunk);
    return chunk;
}

// A record as the chunk keeps it, from its pairs, with its checksum.
std::vector<uint8_t> record(const std::vector<std::pair<uint8_t, uint8_t>>& pairs)
{
    std::vector<uint8_t> bytes = {0xF0, 0x7D, 'O', 'R', 'V', 0x01, 0x01, static_cast<uint8_t>(pairs.size())};
    for (const auto& [controller, parameter] : pairs)
    {
        bytes.push_back(controller);
        bytes.push_back(parameter);
    }
    unsigned sum = 0;
    for (size_t i = 5; i < bytes.size(); ++i)
        sum += bytes[i];
    bytes.push_back(static_cast<uint8_t>(sum & 0x7F));
    bytes.push_back(0xF7);
    return bytes;
}

} // namespace

TEST(EngineLearn, TheNextControllerBindsAndMovesTheParameterReservedOnesAreRefused)
{
    LearnFixture f;
    f.engine.learnController(kVolume);
    EXPECT_EQ(f.engine.learningParameter(), kVolume);

    // Everything the engine answers itself is refused, and the engine keeps waiting.
    for (int reserved : {0, 1, 6, 7, 10, 32, 38, 64, 100, 101, 120, 123, 127})
    {
        EXPECT_TRUE(zulib::isReservedController(reserved)) << reserved;
        f.controller(static_cast<uint8_t>(reserved), 0);
    }
    EXPECT_EQ(f.listener.reserved, (std::vector<int>{0, 1, 6, 7, 10, 32, 38, 64, 100, 101, 120, 123, 127}));
    EXPECT_TRUE(f.listener.learned.empty());
    EXPECT_TRUE(f.engine.controllers().empty());
    // ... and they still do their own work: CC 7 set the channel volume to 0.
    EXPECT_EQ(f.engine.controls().channelVolume, 0.0f);

    // Not on the instrument's channel: not heard, so not learned.
    zulib::MidiSettings settings = f.engine.midiSettings();
    settings.omni = 0;
    settings.midiChannel = 2;
    f.engine.setMidiSettings(settings);
    f.controller(74, 127, 5);
    EXPECT_TRUE(f.listener.learned.empty());

    f.controller(74, 0, 2);
    ASSERT_EQ(f.listener.learned.size(), 1u);
    EXPECT_EQ(f.listener.learned[0], std::make_pair(74, kVolume));
    EXPECT_EQ(f.engine.learningParameter(), -1);
    EXPECT_EQ(f.engine.controllers().parameterOf(74), kVolume);
    EXPECT_EQ(f.engine.controllers().controllerOf(kVolume), 74);
    // The controller that bound moved the parameter too, and moves it from now on.
    EXPECT_EQ(f.engine.rawValue(kVolume), 1.0f);
    f.controller(74, 127, 2);
    EXPECT_EQ(f.engine.rawValue(kVolume), 100.0f);
    EXPECT_EQ(f.fieldOf(kVolume), 100);
    EXPECT_EQ(f.listener.moved, (std::vector<int>{kVolume, kVolume}));
    // On another channel it does nothing.
    f.controller(74, 0, 3);
    EXPECT_EQ(f.engine.rawValue(kVolume), 100.0f);
}

TEST(EngineLearn, OneControllerDrivesOneParameterAndForgettingUnbinds)
{
    LearnFixture f;
    f.engine.learnController(kVolume);
    f.controller(20, 64);
    f.engine.learnController(kPolyMode);
    f.controller(21, 0);
    ASSERT_EQ(f.engine.controllers().count(), 2u);

    // Learning controller 20 again moves it to the other parameter.
    f.engine.learnController(kS1EnvLevel);
    f.controller(20, 127);
    EXPECT_EQ(f.engine.controllers().parameterOf(20), kS1EnvLevel);
    EXPECT_EQ(f.engine.controllers().controllerOf(kVolume), -1);
    // Learning a parameter that has a controller replaces it.
    f.engine.learnController(kPolyMode);
    f.controller(22, 127);
    EXPECT_EQ(f.engine.controllers().controllerOf(kPolyMode), 22);
    EXPECT_EQ(f.engine.controllers().parameterOf(21), -1);
    EXPECT_EQ(f.engine.controllers().count(), 2u);

    // Controller 21 is free again: it moves nothing.
    const float before = f.engine.rawValue(kPolyMode);
    f.controller(21, 64);
    EXPECT_EQ(f.engine.rawValue(kPolyMode), before);

    EXPECT_TRUE(f.engine.forgetController(kPolyMode));
    EXPECT_FALSE(f.engine.forgetController(kPolyMode));
    f.controller(22, 0);
    EXPECT_EQ(f.engine.rawValue(kPolyMode), before);
    // Forgetting the parameter that waits stops the waiting.
    f.engine.learnController(kVolume);
    EXPECT_TRUE(f.engine.forgetController(kVolume));
    EXPECT_EQ(f.engine.learningParameter(), -1);
    f.controller(30, 0);
    EXPECT_EQ(f.engine.controllers().parameterOf(30), -1);
    EXPECT_EQ(f.engine.controllers().count(), 1u);
}

TEST(EngineLearn, AControllerCoversTheWholeRangeAndLandsOnTheSteps)
{
    struct Case
    {
        int id;
        uint8_t value;
        float raw;
    };
    const Case cases[] = {
        {kVolume, 0, 1},         {kVolume, 127, 100},
        {kVolume, 64, 51}, // 1 + 99 x 64/127 = 50.9
        {kPolyMode, 0, 0},       {kPolyMode, 63, 1},
        {kPolyMode, 64, 1},      {kPolyMode, 127, 2},
        {kS1KeyTrack, 63, 0},    {kS1KeyTrack, 64, 1},
        {kS1EnvLevel, 127, 100}, {kMix12, 0, -1},
        {kMix12, 127, 1},        {kMix12, 64, -1 + 2 * 64 / 127.0f}, // no steps
    };
    LearnFixture f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.value));
        f.engine.learnController(c.id);
        f.controller(90, c.value);
        EXPECT_FLOAT_EQ(f.engine.rawValue(c.id), c.raw);
        const zulib::ParameterDescription& description =
            zulib::parameterDescriptions[static_cast<size_t>(c.id)];
        EXPECT_FLOAT_EQ(f.engine.normalizedValue(c.id), description.normalize(c.raw));
        if (c.id < zulib::kSingleParameterCount)
        {
            EXPECT_EQ(f.fieldOf(c.id), static_cast<int>(c.raw));
        }
    }
    // The mix control sets the source gains.
    f.controller(90, 0);
    EXPECT_EQ(f.engine.controls().sourceGains[0], 1.0f);
    EXPECT_EQ(f.engine.controls().sourceGains[1], 0.0f);
}

TEST(EngineLearn, TheChangeLandsAtTheControllersOwnSample)
{
    // Two engines play the same note; one of them hears the learned controller at sample 300 of
    // a block. Everything before that sample is the same, the sample itself already differs.
    LearnFixture plain, learned;
    learned.engine.learnController(kVolume);
    learned.engine.handleEvent(shortEvent(0xB0, 20, 127)); // binds at the single's own volume
    ASSERT_EQ(learned.engine.controllers().parameterOf(20), kVolume);
    for (LearnFixture* f : {&plain, &learned})
    {
        ASSERT_EQ(f->fieldOf(kVolume), 100);
        f->engine.seedRandom(7);
        render(f->engine, 2000, {shortEvent(0x90, 60, 100)});
    }
    const Stereo reference = render(plain.engine, 1024);
    const Stereo out = render(learned.engine, 1024, {shortEvent(0xB0, 20, 0, 300)});
    for (size_t i = 0; i < 300; ++i)
        ASSERT_EQ(out.left[i], reference.left[i]) << "sample " << i;
    EXPECT_NE(out.left[300], reference.left[300]);
    EXPECT_LT(peak(out.left, 1000), peak(reference.left, 1000) * 0.2);
    EXPECT_EQ(learned.fieldOf(kVolume), 1);
    EXPECT_EQ(learned.engine.currentSingle().volume, 0); // the stored encoding of volume 1
}

TEST(EngineLearn, TheModulationDirectionExchangesThePairAsTheEditorDoes)
{
    LearnFixture f;
    zulib::Single single = testSingle();
    single.sources[0].wave = 3;
    single.sources[1].wave = 9;
    f.engine.storeSingle(700, single);
    f.engine.learnController(kAmpModS1S2);
    f.controller(40, 64); // 1: no exchange
    EXPECT_EQ(f.engine.currentSingle().sources[0].wave, 3);
    f.listener.moved.clear();
    f.controller(40, 127); // 2: the sources change places
    EXPECT_EQ(f.engine.currentSingle().ampModS1S2, 2);
    EXPECT_EQ(f.engine.currentSingle().sources[0].wave, 9);
    EXPECT_EQ(f.engine.currentSingle().sources[1].wave, 3);
    // The views hear of the exchanged source values as well.
    EXPECT_NE(std::find(f.listener.moved.begin(), f.listener.moved.end(), zulib::kSourceWaveParameter),
              f.listener.moved.end());
    f.controller(40, 0); // back from 2: they change back
    EXPECT_EQ(f.engine.currentSingle().sources[0].wave, 3);
}

TEST(EngineLearn, TheChunkKeepsTheControllersAfterTheBankAndTheTuning)
{
    LearnFixture f;
    f.engine.learnController(kVolume);
    f.controller(20, 10);
    f.engine.learnController(kMix12);
    f.controller(119, 10);
    const zulib::ControllerMap learned = f.engine.controllers();
    zulib::Tuning tuning = zulib::Tuning::equalTemperament();
    tuning.pitches[60] = 60.5;
    f.engine.setTuning(tuning);
    const std::vector<uint8_t> chunk = chunkOf(f.engine);
    // The same state without controllers (no record at all), and without a tuning either.
    f.engine.setControllers(zulib::ControllerMap());
    const std::vector<uint8_t> tuned = chunkOf(f.engine);
    f.engine.setTuning(zulib::Tuning::equalTemperament());
    const std::vector<uint8_t> without = chunkOf(f.engine);

    const std::vector<uint8_t> expected = record({{20, kVolume}, {119, kMix12}});
    ASSERT_EQ(chunk.size(), tuned.size() + expected.size());
    EXPECT_TRUE(std::equal(tuned.begin(), tuned.end(), chunk.begin())) << "the record only follows";
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                           chunk.begin() + static_cast<std::ptrdiff_t>(tuned.size())));

    // Round trip.
    LearnFixture other;
    ASSERT_TRUE(other.engine.loadState(chunk));
    EXPECT_EQ(other.engine.controllers(), learned);
    EXPECT_EQ(other.engine.tuning(), tuning); // the tuning dump before the record is still read

    // A chunk from before learning (no record) loads unchanged and brings no controllers.
    ASSERT_TRUE(other.engine.loadState(without));
    EXPECT_TRUE(other.engine.controllers().empty());
    EXPECT_EQ(chunkOf(other.engine), without);

    // Readers of the bank that know nothing of the record find the same singles and no
    // message of the instrument's own after the bank.
    const size_t bankStart = without.size() - 24 * 2825;
    zulib::Sysex before, after;
    before.read(without.data() + bankStart, without.size() - bankStart, zulib::Sysex::AnyChannel);
    after.read(chunk.data() + bankStart, chunk.size() - bankStart, zulib::Sysex::AnyChannel);
    ASSERT_EQ(after.singles.size(), 768u);
    EXPECT_TRUE(before.singles == after.singles);
    EXPECT_TRUE(after.parameterChanges.empty());
    // Every byte of the record between its F0 and F7 is a data byte, and it is not a tuning
    // message: readers that walk the messages after the bank pass over it.
    EXPECT_TRUE(std::all_of(expected.begin() + 1, expected.end() - 1, [](uint8_t b) { return b < 0x80; }));
    EXPECT_FALSE(zulib::mts::isTuningMessage(expected.data(), expected.size()));
}

TEST(EngineLearn, ADamagedRecordIsRefusedAloneAndTheRestLoads)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> badChecksum = record({{20, kVolume}});
    badChecksum[badChecksum.size() - 2] ^= 0x01;
    std::vector<uint8_t> shortCount = record({{20, kVolume}, {21, kPolyMode}});
    shortCount[7] = 1;
    std::vector<uint8_t> unknownFormat = record({{20, kVolume}});
    unknownFormat[6] = 2;
    std::vector<uint8_t> cut = record({{20, kVolume}});
    cut.resize(cut.size() - 3);
    std::vector<uint8_t> notData = record({{20, kVolume}});
    notData[8] = 0x94;
    const Case cases[] = {
        {"checksum", badChecksum, "checksum"},
        {"reserved controller", record({{7, kVolume}}), "controller 7 is reserved"},
        {"unknown parameter", record({{20, 109}}), "parameter 109 does not exist"},
        {"controller twice", record({{20, kVolume}, {20, kPolyMode}}), "appears twice"},
        {"parameter twice", record({{20, kVolume}, {21, kVolume}}), "appears twice"},
        {"count", shortCount, "announces 1 controllers but holds 2"},
        {"format", unknownFormat, "format 2 is unknown"},
        {"cut short", cut, "cut short"},
        {"byte that is not data", notData, "not data"},
    };
    LearnFixture source;
    zulib::Single renamed = testSingle();
    std::strcpy(renamed.name, "Renamed");
    source.engine.storeSingle(5, renamed);
    const std::vector<uint8_t> base = chunkOf(source.engine);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LearnFixture f;
        f.engine.learnController(kS1EnvLevel);
        f.controller(50, 0);
        const zulib::ControllerMap kept = f.engine.controllers();
        f.quiet.clear();
        std::vector<uint8_t> chunk = base;
        chunk.insert(chunk.end(), c.bytes.begin(), c.bytes.end());
        ASSERT_TRUE(f.engine.loadState(chunk));
        EXPECT_EQ(f.engine.single(5), renamed) << "the bank loads";
        EXPECT_EQ(f.engine.currentSingleIndex(), 700u);
        EXPECT_EQ(f.engine.controllers(), kept) << "the instance keeps its controllers";
        size_t refusals = 0;
        for (const std::string& message : f.quiet.messages())
        {
            if (message.rfind("Keeping the learned controllers: ", 0) == 0)
            {
                ++refusals;
                EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            }
        }
        EXPECT_EQ(refusals, 1u);
    }
}
