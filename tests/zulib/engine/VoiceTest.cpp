// Voices and sources as heard: pitch, poly modes, Solo, sustain, AM, octave floor, start
// positions, auto-bend, vibrato and the pitch controls.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace zulib;
using namespace enginetest;

namespace
{
// MIDI status bytes on channel 0: note-on, note-off and control change.
const uint8_t kNoteOn = 0x90, kNoteOff = 0x80, kControl = 0xB0;
}

TEST(VoicePitch, SineSourceSoundsAtTheNotesEqualTemperedFrequency)
{
    EngineFixture f;
    // Each note sounds for one second on its own, because stopAllVoices clears it before the next
    // one. The expected frequency is equal temperament from 440 Hz at note 69. The measured
    // frequency must be within 0.1% of it.
    for (const int note : {33, 45, 57, 60, 69, 81, 93, 100})
    {
        f.engine.noteOn(static_cast<uint8_t>(note), 100);
        const Stereo out = render(f.engine, static_cast<int>(kRate));
        f.engine.stopAllVoices();
        const double expected = 440.0 * std::exp2((note - 69) / 12.0);
        const double measured = measureFrequency(out.left, 2000);
        EXPECT_NEAR(measured / expected, 1.0, 0.001) << "note " << note << ": " << measured << " Hz";
    }
}

TEST(VoiceModes, RepeatedNoteCutsInPoly1AndLayersInPoly2)
{
    struct Case
    {
        int polyMode;
        size_t voices;
        int firstStage;
    };
    // The events fall at samples 0, 50 and 60: note-on, note-off, then note-on again. In poly mode
    // 0, the repeat reuses the single voice, which is back in Sustain. In poly mode 1, a second
    // voice starts while the first stays in Release.
    for (const Case c : {Case{0, 1, Envelope::Sustain}, Case{1, 2, Envelope::Release}})
    {
        Single single = testSingle();
        single.polyMode = c.polyMode;
        single.sources[0].envRelease = 50;
        EngineFixture f(single);
        render(f.engine, 100,
               {shortEvent(kNoteOn, 60, 100, 0), shortEvent(kNoteOff, 60, 0, 50),
                shortEvent(kNoteOn, 60, 90, 60)});
        ASSERT_EQ(f.engine.voiceCount(), c.voices) << "poly mode " << c.polyMode;
        EXPECT_EQ(f.engine.voice(0).source(0).envelope().stage(), c.firstStage);
        // The last voice carries the second strike's velocity, 90.
        EXPECT_EQ(f.engine.voice(c.voices - 1).velocity(), 90);
    }
}

TEST(VoiceModes, SoloRetriggersTheHeldNoteWithTheReleasedNotesVelocity)
{
    Single single = testSingle();
    single.polyMode = 2;
    single.sources[0].envRelease = 60;
    EngineFixture f(single);
    // Solo: striking 64 over a held 60 puts 60's voice into Release, and the count becomes two.
    render(f.engine, 100, {shortEvent(kNoteOn, 60, 80, 0), shortEvent(kNoteOn, 64, 110, 10)});
    ASSERT_EQ(f.engine.voiceCount(), 2u);
    EXPECT_EQ(f.engine.voice(0).source(0).envelope().stage(), Envelope::Release); // fast release

    // Releasing 64 starts a third voice on the still-held 60. That voice takes 110, the velocity
    // of the released note, rather than 60's own 80.
    render(f.engine, 10, {shortEvent(kNoteOff, 64, 0, 0)});
    ASSERT_EQ(f.engine.voiceCount(), 3u);
    EXPECT_EQ(f.engine.voice(1).source(0).envelope().stage(), Envelope::Release);
    EXPECT_EQ(f.engine.voice(2).note(), 60);
    EXPECT_EQ(f.engine.voice(2).velocity(), 110);

    // Once the fast releases are over, releasing C gives its voice the normal release.
    render(f.engine, 2000);
    // After 2000 samples the two fast releases have ended, leaving only the retriggered voice.
    ASSERT_EQ(f.engine.voiceCount(), 1u);
    render(f.engine, 10, {shortEvent(kNoteOff, 60, 0, 0)});
    ASSERT_EQ(f.engine.voiceCount(), 1u);
    EXPECT_EQ(f.engine.voice(0).source(0).envelope().stage(), Envelope::Release);
    render(f.engine, 2000);
    EXPECT_EQ(f.engine.voiceCount(), 1u) << "a normal release of index 60 lasts 2.6 s";
}

TEST(VoiceModes, SustainPedalDefersNoteOffsUntilReleased)
{
    EngineFixture f;
    // Every event sits at the same offset. The pedal (controller 64 at 127) comes first, so the
    // note-off that follows is deferred.
    render(f.engine, 10,
           {shortEvent(kControl, 64, 127), shortEvent(kNoteOn, 60, 100), shortEvent(kNoteOff, 60, 0)});
    ASSERT_EQ(f.engine.voiceCount(), 1u);
    EXPECT_TRUE(f.engine.isNoteSustained(60));
    EXPECT_EQ(f.engine.voice(0).source(0).envelope().stage(), Envelope::Sustain);
    // Lifting the pedal releases the deferred note.
    render(f.engine, 10, {shortEvent(kControl, 64, 0)});
    EXPECT_FALSE(f.engine.isNoteSustained(60));
    ASSERT_EQ(f.engine.voiceCount(), 1u);
    EXPECT_EQ(f.engine.voice(0).source(0).envelope().stage(), Envelope::Release);
    render(f.engine, 200);
    EXPECT_EQ(f.engine.voiceCount(), 0u) << "release index 0 ends within 3.6 ms";
}

TEST(VoiceModes, AllNotesOffReleasesEveryVoice)
{
    Single single = testSingle();
    single.sources[0].envRelease = 40;
    EngineFixture f(single);
    render(f.engine, 10, {shortEvent(kNoteOn, 60, 100), shortEvent(kNoteOn, 64, 100)});
    // Controller 123 is All Notes Off. Release 40 keeps both voices alive in Release, and the note
    // stack empties.
    render(f.engine, 10, {shortEvent(kControl, 123, 0)});
    ASSERT_EQ(f.engine.voiceCount(), 2u);
    EXPECT_EQ(f.engine.voice(0).source(0).envelope().stage(), Envelope::Release);
    EXPECT_EQ(f.engine.voice(1).source(0).envelope().stage(), Envelope::Release);
    EXPECT_TRUE(f.engine.noteStack().empty());
}

TEST(VoiceSources, SourceCountFollowsTwoOrFourMuteAndAm)
{
    struct Case
    {
        const char* name;
        int source2or4, amS1S2;
        bool muteS1, muteS2;
        int sources, amPairs;
        float firstMuteGain;
    };
    // With source2or4 at 0 only two sources play; at 1 all four play. A muted S1 is dropped unless
    // AM uses it, in which case it stays as a silent modulator with mute gain 0. With AM setting
    // 2, a muted S2 is dropped and no AM pair is formed.
    for (const Case c : {Case{"two sources ignore S3/S4", 0, 0, false, false, 2, 0, 1.0f},
                         Case{"four sources", 1, 0, false, false, 4, 0, 1.0f},
                         Case{"muted S1 without AM is skipped", 1, 0, true, false, 3, 0, 1.0f},
                         Case{"muted S1 with AM modulates silently", 1, 1, true, false, 4, 1, 0.0f},
                         Case{"muted S2 with AM is skipped", 1, 2, false, true, 3, 0, 1.0f}})
    {
        Single single = testSingle();
        single.source2or4 = c.source2or4;
        single.ampModS1S2 = c.amS1S2;
        single.mute[0] = c.muteS1;
        single.mute[1] = c.muteS2;
        // S3 and S4 stay unmuted, so only the S1 and S2 flags vary between cases.
        single.mute[2] = single.mute[3] = false;
        EngineFixture f(single);
        f.engine.noteOn(60, 100);
        const Voice& voice = f.engine.voice(0);
        EXPECT_EQ(voice.sourceCount(), c.sources) << c.name;
        EXPECT_EQ(voice.amPairCount(), c.amPairs) << c.name;
        EXPECT_EQ(voice.slotMuteGain(0), c.firstMuteGain) << c.name;
    }
}

TEST(VoiceSources, VoiceWithoutSourcesLeavesAfterItsFirstSample)
{
    Single single = testSingle();
    // In the default two-source mode, muting both sources leaves a voice with no sources. The
    // voice is removed after one rendered sample.
    single.mute[0] = single.mute[1] = true;
    EngineFixture f(single);
    f.engine.noteOn(60, 100);
    ASSERT_EQ(f.engine.voiceCount(), 1u);
    EXPECT_EQ(f.engine.voice(0).sourceCount(), 0);
    render(f.engine, 1);
    EXPECT_EQ(f.engine.voiceCount(), 0u);
}

TEST(VoiceSources, AmplitudeModulationMultipliesTheRawOscillators)
{
    // S1 muted but modulating, S2 the same sine: S2 sounds as sin squared, never below zero,
    // with its mean at half its peak.
    Single single = testSingle();
    single.ampModS1S2 = 1;
    single.mute[0] = true;
    single.mute[1] = false;
    EngineFixture f(single);
    f.engine.noteOn(69, 100);
    const Stereo out = render(f.engine, 20000);
    double sum = 0, top = 0, bottom = 0;
    // Starts at sample 100 so that the note's onset does not weigh on the peak or the mean.
    for (size_t i = 100; i < out.left.size(); ++i)
    {
        sum += out.left[i];
        top = std::max(top, static_cast<double>(out.left[i]));
        bottom = std::min(bottom, static_cast<double>(out.left[i]));
    }
    EXPECT_GT(top, 0.5);
    // Allows a dip of up to 0.1% of the peak below zero.
    EXPECT_GE(bottom, -1e-3 * top);
    EXPECT_NEAR(sum / static_cast<double>(out.left.size() - 100) / top, 0.5, 0.02);
}

TEST(VoiceSources, AmPartnerIsSilentWhileItsModulatorWaitsInItsDelay)
{
    Single single = testSingle();
    single.ampModS1S2 = 1;
    single.mute[1] = false;
    single.mute[0] = true;
    single.sources[0].envDelay = 30; // 0.159 s
    EngineFixture f(single);
    f.engine.noteOn(69, 100);
    const Stereo out = render(f.engine, 9000);
    // The silence must last until two samples before the delay, measured in samples as
    // delayTimeTable[30] × kRate.
    const size_t delay = static_cast<size_t>(tables::delayTimeTable[30] * kRate);
    EXPECT_EQ(peak(std::vector<float>(out.left.begin(), out.left.begin() + delay - 2)), 0.0);
    EXPECT_GT(peak(out.left, delay + 100), 0.5);
}

TEST(VoiceSources, OneShotSampleHoldsItsLastValueUntilTheEnvelopeEnds)
{
    Single single = testSingle();
    // Fixed by index: wave 204 is a one-shot sample.
    single.sources[0].wave = 204; // "205: Bass Drum", one-shot
    EngineFixture f(single);
    f.engine.noteOn(100, 100);
    render(f.engine, static_cast<int>(kRate));
    const Source& source = f.engine.voice(0).source(0);
    ASSERT_FALSE(source.loops());
    // After a second at note 100, the one-shot has stopped on its final index, length − 1.
    EXPECT_EQ(source.position(), source.length() - 1.0);
}

TEST(VoiceSources, SampledWavesAreRaisedByOctavesToTheirFloorCyclicOnesAreNot)
{
    // Wave 0 is cyclic and wave 204 is sampled. The fixed pitch 10 is coarse 34 − 24. The cyclic
    // wave keeps 10, while the sampled one is raised one octave to 22.
    for (const int wave : {0, 204})
    {
        Single single = testSingle();
        single.sources[0].wave = static_cast<uint8_t>(wave);
        single.sources[0].keyTrack = false;
        single.sources[0].coarse = 34; // fixed pitch 10
        EngineFixture f(single);
        f.engine.noteOn(60, 100);
        render(f.engine, 1);
        EXPECT_DOUBLE_EQ(f.engine.voice(0).source(0).cachedPitch(), wave == 0 ? 10.0 : 22.0)
            << "wave " << wave;
    }
}

TEST(VoiceSources, LoopedSamplesStartAtRandomPositionsCyclicWavesAtZero)
{
    Single single = testSingle();
    // Poly mode 1 stacks repeated notes, so each note-on adds a voice and the newest is last.
    single.polyMode = 1;
    single.sources[0].wave = 234; // "235: String Loop"
    single.sources[1].wave = 0;
    single.mute[1] = false;
    EngineFixture f(single);
    std::set<double> starts;
    for (int i = 0; i < 8; ++i)
    {
        f.engine.noteOn(60, 100);
        const Voice& voice = f.engine.voice(f.engine.voiceCount() - 1);
        ASSERT_TRUE(voice.source(0).loops());
        starts.insert(voice.source(0).position());
        EXPECT_EQ(voice.source(1).position(), 0.0);
    }
    // Eight starts must give at least seven distinct positions, which tolerates one chance repeat.
    EXPECT_GE(starts.size(), 7u);
}

TEST(VoicePitch, AutoBendStartsAtItsDepthAndGlidesHomeInItsTime)
{
    struct Case
    {
        int velToDepth, velocity;
        float startOffset;
    };
    // Velocity depth is stored with 50 as zero. With no depth the offset is the full 12. A depth
    // of +50 at velocity 127 raises it to 18, while velocity 64 leaves it at 12.
    for (const Case c : {Case{0, 100, 12.0f}, Case{50, 127, 18.0f}, Case{50, 64, 12.0f}})
    {
        Single single = testSingle();
        single.autoBendDepth = 100; // +50: 12 semitones
        single.autoBendTime = 40;
        single.velToDepth = static_cast<uint8_t>(c.velToDepth + 50);
        EngineFixture f(single);
        f.engine.noteOn(69, static_cast<uint8_t>(c.velocity));
        render(f.engine, 1);
        const Voice& voice = f.engine.voice(0);
        EXPECT_FLOAT_EQ(voice.pitchOffset(), c.startOffset);
        EXPECT_NEAR(voice.source(0).cachedPitch(), 69.0 + c.startOffset, 1e-4);

        // The glide should last delayTimeTable[40] × kRate samples. The loop stops at the first
        // sample whose offset is exactly 0.
        const int glide = static_cast<int>(tables::delayTimeTable[40] * kRate);
        int reachedAt = -1;
        for (int i = 1; i < glide + 100 && reachedAt < 0; ++i)
        {
            render(f.engine, 1);
            if (voice.pitchOffset() == 0.0f)
                reachedAt = i;
        }
        EXPECT_NEAR(reachedAt, glide, glide / 128.0 / c.startOffset * 2 + 2);
    }
}

TEST(VoicePitch, SquareVibratoMovesThePitchByItsDepthForHalfOfEachCycle)
{
    struct Case
    {
        const char* name;
        int vibratoDepth, pressureToVibrato;
        std::vector<MidiEvent> events;
        double low, high;
    };
    // The depth values 80 and 25 are +30 and −25 from 50; they give 3 semitones up and 2 semitones
    // down. Full channel pressure (0xD0) with full depth deepens the −2 toward −12 and stops
    // there. With negative pressure depth, the +2 is cancelled, leaving 60 alone.
    const Case cases[] = {
        {"depth +30 is 3 semitones", 80, 50, {}, 60.0, 63.0},
        {"depth -25 is 2 semitones inverted", 25, 50, {}, 58.0, 60.0},
        {"full wheel in depth mode adds a semitone", 50, 50, {shortEvent(kControl, 1, 127)}, 60.0, 61.0},
        {"full pressure deepens -2 by 12 and stops at -12", 25, 100, {shortEvent(0xD0, 127, 0)}, 48.0, 60.0},
        {"negative pressure depth never turns +2 over", 75, 0, {shortEvent(0xD0, 127, 0)}, 60.0, 60.0},
    };
    for (const Case& c : cases)
    {
        Single single = testSingle();
        single.vibratoDepth = static_cast<uint8_t>(c.vibratoDepth);
        single.pressureToVibrato = static_cast<uint8_t>(c.pressureToVibrato);
        single.lfoShape = 2;
        single.lfoSpeed = 10;
        EngineFixture f(single);
        // The control events are rendered before the note-on, so they already apply when the note
        // starts.
        render(f.engine, 1, c.events);
        f.engine.noteOn(60, 100);
        std::set<double> pitches;
        int high = 0;
        // Spans four LFO periods of speed 10.
        const int samples = static_cast<int>(tables::lfoPeriodTable[10] * kRate) * 4;
        for (int i = 0; i < samples; ++i)
        {
            render(f.engine, 1);
            const double pitch = f.engine.voice(0).source(0).cachedPitch();
            pitches.insert(pitch);
            high += pitch == c.high;
        }
        EXPECT_EQ(pitches, (std::set<double>{c.low, c.high})) << c.name;
        // The share of high samples only means something when there are two distinct pitches.
        if (c.low != c.high)
        {
            EXPECT_NEAR(static_cast<double>(high) / samples, 0.5, 0.02) << c.name;
        }
    }
}

TEST(VoicePitch, BendFineTuneAndPressureMoveThePitch)
{
    struct Case
    {
        const char* name;
        std::vector<MidiEvent> events;
        bool pressureSwitch;
        double pitch;
    };
    // A bend of 127, 127 is the top 14-bit value, 8191/8192 of the range up. A bend of 0, 0 is the
    // full 12 down. Controllers 101 = 0 and 100 = 1 select the fine-tuning parameter, and data
    // entry 127 gives +1 semitone. Full pressure adds 12 only where the source's switch is on.
    const Case cases[] = {
        {"bend full up, range 12", {shortEvent(0xE0, 127, 127)}, true, 60 + 12.0 * 8191 / 8192},
        {"bend full down, range 12", {shortEvent(0xE0, 0, 0)}, true, 48.0},
        {"fine tune +1",
         {shortEvent(kControl, 101, 0), shortEvent(kControl, 100, 1), shortEvent(kControl, 6, 127)},
         true,
         61.0},
        {"pressure to freq +12", {shortEvent(0xD0, 127, 0)}, true, 72.0},
        {"pressure switch off", {shortEvent(0xD0, 127, 0)}, false, 60.0},
    };
    for (const Case& c : cases)
    {
        Single single = testSingle();
        single.pitchBendDepth = 12;
        single.pressureToFreq = 100; // +50: 12 semitones at full pressure
        single.sources[0].pressureToFreq = c.pressureSwitch;
        EngineFixture f(single);
        f.engine.noteOn(60, 100);
        render(f.engine, 1, c.events);
        EXPECT_NEAR(f.engine.voice(0).source(0).cachedPitch(), c.pitch, 1e-5) << c.name;
    }
}
