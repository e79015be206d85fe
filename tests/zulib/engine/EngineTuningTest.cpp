// Tunings in the engine: keys play the tuning's pitches (measured on a sine), equal temperament
// plays exactly as before, unmapped keys stay silent, tuning messages retune in real time or for
// new notes, and the state chunk carries the tuning.

#include "EngineTestSupport.h"
#include "zulib/patch/Sysex.h"
#include "zulib/tuning/Mts.h"
#include "zulib/tuning/Scala.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace enginetest;
using testsupport::sysexEvent;
using zulib::Tuning;

namespace
{

// At 49920 Hz a note lasts about 0.6 s, so measureFrequency averages over many rising crossings;
// the first 3000 samples of each note are skipped for both the silence check and the frequency
// measurement.
constexpr int kNoteSamples = 30000;
constexpr size_t kSettle = 3000;

// An empty kbm keeps the standard mapping; a parse or build failure is reported with its error
// text but the tuning is still returned, so the calling test goes on.
Tuning tuningOf(const std::string& scl, const std::string& kbm = "")
{
    zulib::ScalaScale scale;
    zulib::KeyboardMapping mapping = zulib::KeyboardMapping::standard();
    zulib::ScalaError error;
    EXPECT_TRUE(zulib::readScalaScale(scl, scale, error)) << error.text();
    if (!kbm.empty())
    {
        EXPECT_TRUE(zulib::readKeyboardMapping(kbm, mapping, error)) << error.text();
    }
    Tuning tuning;
    EXPECT_TRUE(zulib::buildTuning(scale, mapping, "", tuning, error)) << error.text();
    return tuning;
}

// Builds Scala text with a description line, the note count, steps - 1 degrees in cents and the
// period as written. For 12 and "2/1" the degrees run 100.000000 to 1100.000000, then 2/1. The
// period text is separate so it can be a ratio such as 3/1 while the inner degrees come from
// periodCents.
std::string equalDivisions(int steps, const std::string& period, double periodCents)
{
    std::string text = "equal\n" + std::to_string(steps) + "\n";
    for (int k = 1; k < steps; ++k)
    {
        char line[64];
        std::snprintf(line, sizeof line, "%.6f\n", periodCents * k / steps);
        text += line;
    }
    return text + period + "\n";
}

// Pitch 69 is 440 Hz and fractional pitches are allowed: 69.5 gives about 452.9 Hz.
double hzOfPitch(double pitch)
{
    return 440.0 * std::exp2((pitch - 69.0) / 12.0);
}

// Positive when hz lies above reference: 880 against 440 gives 1200.
double centsBetween(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

// Plays one key alone and measures it; 0 Hz when it stays silent.
double playAndMeasure(EngineFixture& f, int key)
{
    // Cutting every voice and rendering 400 samples keeps the previous key's sound out of this
    // measurement.
    f.engine.stopAllVoices();
    render(f.engine, 400); // let the cut voices fade
    const Stereo out = render(f.engine, kNoteSamples, {shortEvent(0x90, static_cast<uint8_t>(key), 100)});
    render(f.engine, 10, {shortEvent(0x80, static_cast<uint8_t>(key), 0)});
    // The 0.01 peak threshold decides silence, and the result is then exactly 0, matching the 0
    // that cases return for unmapped keys.
    return peak(out.left, kSettle) > 0.01 ? measureFrequency(out.left, kSettle) : 0.0;
}

// Plays ten notes, 97 samples apart with velocities 40 to 112, on each of six programs, then
// releases them. It collects both channels while held and the left channel after release, for a
// bit-exact comparison. Program 700 is the fixture's test single.
std::vector<float> renderSong(zulib::Engine& engine)
{
    std::vector<float> all;
    const uint8_t notes[] = {36, 48, 55, 60, 64, 67, 71, 72, 84, 96};
    for (uint32_t program : {0u, 70u, 135u, 300u, 520u, 700u})
    {
        engine.setSingle(program);
        std::vector<zulib::MidiEvent> events;
        for (size_t i = 0; i < std::size(notes); ++i)
            events.push_back(
                shortEvent(0x90, notes[i], static_cast<uint8_t>(40 + 8 * i), static_cast<int32_t>(97 * i)));
        const Stereo on = render(engine, 6000, events);
        std::vector<zulib::MidiEvent> offs;
        for (uint8_t note : notes)
            offs.push_back(shortEvent(0x80, note, 0));
        const Stereo off = render(engine, 3000, offs);
        all.insert(all.end(), on.left.begin(), on.left.end());
        all.insert(all.end(), on.right.begin(), on.right.end());
        all.insert(all.end(), off.left.begin(), off.left.end());
    }
    return all;
}

} // namespace

TEST(EngineTuning, EqualTemperamentFromAScaleFilePlaysBitForBitAsUntuned)
{
    EngineFixture plain;
    EngineFixture tuned;
    // Kbm fields: map size 0 (linear), keys 0..127, middle 60, reference key 69 at 440 Hz, octave
    // at degree 12.
    const Tuning twelve = tuningOf(equalDivisions(12, "2/1", 1200.0), "0\n0\n127\n60\n69\n440.0\n12\n");
    ASSERT_TRUE(twelve.isEqualTemperament());
    tuned.engine.setTuning(twelve);
    plain.engine.seedRandom(7);
    // Equal seeds give both engines the same random draws, so any difference comes from the tuning
    // alone.
    tuned.engine.seedRandom(7);
    const std::vector<float> a = renderSong(plain.engine);
    const std::vector<float> b = renderSong(tuned.engine);
    ASSERT_EQ(a.size(), b.size());
    // memcmp compares the raw bits, stricter than float equality.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_GT(peak(a), 0.01);
}

TEST(EngineTuning, KeysSoundAtTheScalesPitchesWithinHalfACent)
{
    const double just[] = {1.0, 9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8};
    const std::string justScl = "just\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
    auto justHz = [&](double referenceHz, int degree)
    {
        // Floor division by 7, because C++ division truncates toward zero. Degree -1 gives o =
        // -7/7 = -1 and index 6, so 15/8 × 1/2 = 0.9375 × reference.
        const int o = (degree >= 0 ? degree : degree - 6) / 7;
        return referenceHz * just[degree - 7 * o] * std::exp2(o);
    };
    // The Bohlen-Pierce step is the 13th root of 3; its period in cents is 1200 × log2 3, about
    // 1902.
    const double bpRatio = std::pow(3.0, 1.0 / 13.0);
    struct Case
    {
        const char* name;
        Tuning tuning;
        std::function<double(int)> hz; // 0 for a silent key
    };
    const Case cases[] = {
        {"12-TET", Tuning::equalTemperament(), [](int k) { return hzOfPitch(k); }},
        {"31-EDO", tuningOf(equalDivisions(31, "2/1", 1200.0)),
         [](int k) { return hzOfPitch(60) * std::exp2((k - 60) / 31.0); }},
        {"just", tuningOf(justScl), [&](int k) { return justHz(hzOfPitch(60), k - 60); }},
        {"Bohlen-Pierce", tuningOf(equalDivisions(13, "3/1", 1200.0 * std::log2(3.0))),
         [&](int k) { return hzOfPitch(60) * std::pow(bpRatio, k - 60); }},
        {"non-ascending", tuningOf("unordered\n4\n700.0\n300.0\n1000.0\n2/1\n"),
         [](int k)
         {
             const double c[] = {0, 700, 300, 1000};
             // Degrees keep file order, so key 61 is 700 cents above 60. Key 59 gives d = -1, o =
             // -4/4 = -1, index 3: 1000 cents one octave down, so 200 cents below 60.
             const int d = k - 60, o = (d >= 0 ? d : d - 3) / 4;
             return hzOfPitch(60) * std::exp2(o + c[d - 4 * o] / 1200.0);
         }},
        {"white keys, A = 432 Hz",
         tuningOf(equalDivisions(12, "2/1", 1200.0),
                  "12\n0\n127\n60\n69\n432.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n"),
         [](int k)
         {
             // Pitch classes count from key 60 as C; the black keys are the ones marked x in the
             // mapping above and must stay silent.
             const int pc = k % 12;
             const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
             return black ? 0.0 : 432.0 * std::exp2((k - 69) / 12.0);
         }},
        {"just from D", tuningOf(justScl, "0\n0\n127\n62\n62\n293.6647679\n0\n"),
         [&](int k) { return justHz(293.6647679, k - 62); }},
    };
    // One fixture serves every case; playAndMeasure clears the voices between keys.
    EngineFixture f;
    for (const Case& c : cases)
    {
        f.engine.setTuning(c.tuning);
        for (int key : {43, 55, 60, 61, 62, 66, 69, 70, 76, 83})
        {
            // Pitches beyond the engine's range are held to its top.
            const double expected = std::min(c.hz(key), hzOfPitch(Tuning::kHighestPitch));
            const double measured = playAndMeasure(f, key);
            if (expected == 0.0)
            {
                EXPECT_EQ(measured, 0.0) << c.name << " key " << key << " should be silent";
                continue;
            }
            // Half a cent is the tolerance of the linear interpolation of zero crossings over
            // about 0.5 s.
            EXPECT_NEAR(centsBetween(measured, expected), 0.0, 0.5)
                << c.name << " key " << key << ": " << measured << " Hz, expected " << expected;
        }
    }
}

TEST(EngineTuning, AnUnmappedKeyMakesNoVoiceAndTouchesNoHeldNote)
{
    EngineFixture f;
    Tuning tuning = Tuning::equalTemperament();
    tuning.unmap(61);
    f.engine.setTuning(tuning);
    // Key 61 is unmapped, so its note-on makes no voice and leaves the note stack holding only 60.
    render(f.engine, 100, {shortEvent(0x90, 60, 100), shortEvent(0x90, 61, 100)});
    EXPECT_EQ(f.engine.voiceCount(), 1u);
    EXPECT_EQ(f.engine.noteStack(), std::vector<uint8_t>{60});
    render(f.engine, 100, {shortEvent(0x80, 61, 0)});
    // The note-off for the unmapped key must not release the voice playing 60.
    EXPECT_FALSE(f.engine.voice(0).isReleased());
}

TEST(EngineTuning, RealTimeChangesRetuneSoundingNotesOthersOnlyNewOnes)
{
    EngineFixture f;
    render(f.engine, 100, {shortEvent(0x90, 69, 100)});
    // Non-real-time single-note change (with a bank): the sounding A stays at 440 Hz.
    const std::vector<uint8_t> later = {0xF0, 0x7E, 0x7F, 0x08, 0x07, 0x00, 0x00,
                                        0x01, 69,   70,   0x00, 0x00, 0xF7};
    Stereo out = render(f.engine, kNoteSamples, {sysexEvent(later)});
    EXPECT_NEAR(centsBetween(measureFrequency(out.left, kSettle), 440.0), 0.0, 0.5);
    EXPECT_EQ(f.engine.tuning().pitches[69], 70.0);

    // Real-time: the sounding A moves a quarter tone up at once.
    const std::vector<uint8_t> now = {0xF0, 0x7F, 0x00, 0x08, 0x02, 0x00, 0x01, 69, 69, 0x40, 0x00, 0xF7};
    out = render(f.engine, kNoteSamples, {sysexEvent(now)});
    EXPECT_NEAR(centsBetween(measureFrequency(out.left, kSettle), 440.0), 50.0, 0.5);

    // A message for another device number changes nothing.
    const std::vector<uint8_t> elsewhere = {0xF0, 0x7F, 0x09, 0x08, 0x02, 0x00,
                                            0x01, 69,   60,   0x00, 0x00, 0xF7};
    render(f.engine, 10, {sysexEvent(elsewhere)});
    // The device number 0x09 does not match, so the pitch set by the real-time message stays.
    EXPECT_EQ(f.engine.tuning().pitches[69], 69.5);
}

TEST(EngineTuning, ADumpRequestIsAnsweredWithTheTuning)
{
    EngineFixture f;
    Tuning tuning = tuningOf(equalDivisions(31, "2/1", 1200.0));
    tuning.setName("31 equal");
    f.engine.setTuning(tuning);
    // Bulk dump request for tuning program 4; the engine answers through the listener's sendSysex,
    // which the RecordingListener stores in sent.
    render(f.engine, 10, {sysexEvent({0xF0, 0x7E, 0x7F, 0x08, 0x00, 0x04, 0xF7})});
    ASSERT_EQ(f.listener.sent.size(), 1u);
    const std::vector<uint8_t>& dump = f.listener.sent[0];
    ASSERT_EQ(dump.size(), zulib::mts::kBulkDumpSize);
    EXPECT_EQ(dump[4], 0x01);
    EXPECT_EQ(dump[5], 0x04); // the requested program
    Tuning read;
    ASSERT_TRUE(zulib::mts::readStoredDump(dump.data(), dump.size(), read));
    // Reading the dump back must give the whole tuning, its name included.
    EXPECT_EQ(read, tuning);
}

TEST(EngineTuning, TheStateChunkCarriesTheTuningAfterTheBank)
{
    testsupport::LogCapture quiet;
    RecordingListener listener;
    zulib::Engine engine(listener);
    std::vector<uint8_t> untuned;
    engine.saveState(untuned);

    Tuning tuning = tuningOf(equalDivisions(13, "3/1", 1200.0 * std::log2(3.0)),
                             "12\n0\n127\n60\n60\n261.6255653\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n");
    tuning.setName("BP on white keys");
    engine.setTuning(tuning);
    std::vector<uint8_t> tuned;
    engine.saveState(tuned);
    // The tuned chunk is the untuned chunk followed by exactly one bulk dump.
    ASSERT_EQ(tuned.size(), untuned.size() + zulib::mts::kBulkDumpSize);
    EXPECT_TRUE(std::equal(untuned.begin(), untuned.end(), tuned.begin()))
        << "the tuning only follows the bank";

    // Loads back exactly, unmapped keys and name included.
    zulib::Engine other(listener);
    ASSERT_TRUE(other.loadState(tuned));
    EXPECT_EQ(other.tuning(), tuning);
    // A chunk without a tuning (as every earlier chunk) plays equal temperament.
    ASSERT_TRUE(other.loadState(untuned));
    EXPECT_EQ(other.tuning(), Tuning::equalTemperament());

    // Readers of the bank that know nothing of tunings find the same singles in both chunks.
    const size_t bankStart = untuned.size() - 24 * 2825;
    zulib::Sysex before, after;
    before.read(untuned.data() + bankStart, untuned.size() - bankStart, zulib::Sysex::AnyChannel);
    after.read(tuned.data() + bankStart, tuned.size() - bankStart, zulib::Sysex::AnyChannel);
    ASSERT_EQ(after.singles.size(), 768u);
    EXPECT_TRUE(before.singles == after.singles);
}
