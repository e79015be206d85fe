// The voice limit: voices live in storage allocated with the engine, at most Engine::kVoiceLimit
// sound at once, and a note-on beyond that takes the place of the oldest releasing voice (else the
// oldest voice), which fades out over the short cut fade instead of stopping on one sample.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zulib;
using namespace enginetest;

namespace
{
const uint8_t kNoteOn = 0x90, kNoteOff = 0x80, kControl = 0xB0;

Single poly2Single()
{
    Single single = testSingle();
    single.polyMode = 1; // repeated notes stack
    single.sources[0].envRelease = 60;
    return single;
}

// Notes 0..count-1 of a rising sequence, one per sample, wrapping over the keyboard.
std::vector<MidiEvent> strikes(int count, int firstOffset = 0)
{
    std::vector<MidiEvent> events;
    for (int i = 0; i < count; ++i)
        events.push_back(shortEvent(kNoteOn, static_cast<uint8_t>(24 + i % 80), 100, firstOffset + i));
    return events;
}
} // namespace

TEST(VoiceLimit, RepeatedNotesOnThePedalStopAtTheLimit)
{
    EngineFixture f(poly2Single());
    std::vector<MidiEvent> events = {shortEvent(kControl, 64, 127, 0)};
    for (int i = 0; i < 400; ++i)
        events.push_back(shortEvent(kNoteOn, static_cast<uint8_t>(60 + i % 3), 100, 1 + i));
    for (int i = 0; i < 400; ++i)
        events.push_back(shortEvent(kNoteOff, static_cast<uint8_t>(60 + i % 3), 0, 401 + i));
    const Stereo out = render(f.engine, 2000, events);

    EXPECT_EQ(f.engine.voiceCount(), static_cast<size_t>(Engine::kVoiceLimit));
    // The voices still playing are the newest ones, in the order they were struck.
    EXPECT_EQ(f.engine.voice(Engine::kVoiceLimit - 1).note(), 60 + 399 % 3);
    for (float sample : out.left)
        ASSERT_TRUE(std::isfinite(sample));
}

TEST(VoiceLimit, StealsTheOldestReleasingVoiceFirstThenTheOldest)
{
    struct Case
    {
        const char* name;
        int released; // a note released before the limit is reached, or -1
        int stolenNote;
    };
    // Strikes 0..255 play notes 24..103 in turn; strike 100 plays note 44 (its first sounding is
    // strike 20, its last 180), so releasing note 44 releases three voices, strike 20 the oldest.
    const Case cases[] = {
        {"nothing released: the oldest voice goes", -1, 24},
        {"a released voice goes before older held ones", 44, 44},
    };
    for (const Case& c : cases)
    {
        EngineFixture f(poly2Single());
        std::vector<MidiEvent> events = strikes(Engine::kVoiceLimit);
        if (c.released >= 0)
            events.push_back(shortEvent(kNoteOff, static_cast<uint8_t>(c.released), 0, Engine::kVoiceLimit));
        render(f.engine, 400, events);
        ASSERT_EQ(f.engine.voiceCount(), static_cast<size_t>(Engine::kVoiceLimit)) << c.name;
        ASSERT_EQ(f.engine.fadingVoiceCount(), 0) << c.name;

        // Count the voices on the note expected to go before and after one more note-on.
        auto voicesOn = [&f](int note)
        {
            int count = 0;
            for (size_t v = 0; v < f.engine.voiceCount(); ++v)
                count += f.engine.voice(v).note() == note ? 1 : 0;
            return count;
        };
        const int before = voicesOn(c.stolenNote);
        const uint8_t firstNoteBefore = f.engine.voice(0).note();
        render(f.engine, 10, {shortEvent(kNoteOn, 110, 100, 0)});

        EXPECT_EQ(f.engine.voiceCount(), static_cast<size_t>(Engine::kVoiceLimit)) << c.name;
        EXPECT_EQ(voicesOn(c.stolenNote), before - 1) << c.name;
        EXPECT_EQ(f.engine.voice(Engine::kVoiceLimit - 1).note(), 110) << c.name;
        EXPECT_EQ(f.engine.fadingVoiceCount(), 1) << c.name << ": the stolen voice fades out";
        if (c.released < 0)
            EXPECT_EQ(f.engine.voice(0).note(), firstNoteBefore + 1) << c.name;
        else
            EXPECT_EQ(f.engine.voice(0).note(), firstNoteBefore) << c.name << ": the oldest voice stays";
    }
}
