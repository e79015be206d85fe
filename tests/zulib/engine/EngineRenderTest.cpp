// The render loop as a whole: start-up, parameter ramps, mix controls, event dispatch, output
// laws, controllers, program changes, the channel filter and out-of-range singles.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace zulib;
using namespace enginetest;

namespace
{
const uint8_t kNoteOn = 0x90, kNoteOff = 0x80, kControl = 0xB0;
}

TEST(EngineStart, FreshEngineIsSilentAndReappliesSingle0Unchanged)
{
    testsupport::LogCapture quiet;
    RecordingListener listener;
    Engine engine(listener);
    ASSERT_EQ(engine.singleCount(), 768u);
    engine.setHostSampleRate(kRate);
    EXPECT_EQ(engine.parameters().pendingCount(), kParameterCount);
    const Stereo out = render(engine, 6000);
    EXPECT_EQ(peak(out.left), 0.0);
    EXPECT_EQ(peak(out.right), 0.0);
    EXPECT_EQ(engine.parameters().pendingCount(), 0);
    EXPECT_TRUE(engine.single(0) == engine.factorySingle(0));
    EXPECT_EQ(engine.controls().sourceGains[0], 1.0f);
}

TEST(EngineParameters, HostChangeRampsOver5000SamplesThroughEveryWholeValue)
{
    EngineFixture f;
    render(f.engine, 5000); // let the start-up ramps finish
    const int lfoSpeed = 19;
    f.engine.setParameter(lfoSpeed, 1.0f);
    std::set<int> seen;
    for (int i = 1; i <= 5000; ++i)
    {
        render(f.engine, 1);
        seen.insert(f.engine.currentSingle().lfoSpeed);
        if (i == 4999)
        {
            EXPECT_LT(f.engine.parameters().currentValue(lfoSpeed), 100.0f);
        }
    }
    EXPECT_EQ(f.engine.parameters().currentValue(lfoSpeed), 100.0f);
    EXPECT_EQ(seen.size(), 101u); // 0..100, every whole value on the way
    EXPECT_EQ(f.engine.normalizedValue(lfoSpeed), 1.0f);
}

TEST(EngineParameters, SingleChangeLoadsValuesWithoutRamp)
{
    Single single = testSingle();
    EngineFixture f(single);
    render(f.engine, 5000);
    single.lfoSpeed = 77;
    f.use(single, 701);
    render(f.engine, 1);
    EXPECT_EQ(f.engine.parameters().currentValue(19), 77.0f);
    EXPECT_EQ(f.engine.parameters().pendingCount(), 0);
}

TEST(EngineParameters, PitchBendRangeParameterSetsTheBendRange)
{
    EngineFixture f;
    f.engine.setParameter(18, parameterDescriptions[18].normalize(7.0f));
    render(f.engine, 5000);
    EXPECT_EQ(f.engine.currentSingle().pitchBendDepth, 7);
    EXPECT_EQ(f.engine.controls().bendRange, 7);
}

TEST(EngineParameters, MixControlsBalanceTheirSourcePair)
{
    struct Case
    {
        float normalized, first, second;
    };
    for (const Case c : {Case{0.0f, 1.0f, 0.0f}, Case{0.5f, 1.0f, 1.0f}, Case{1.0f, 0.0f, 1.0f}})
    {
        EngineFixture f;
        f.engine.setParameter(107, c.normalized);
        f.engine.setParameter(108, c.normalized);
        render(f.engine, 5000);
        const ControlValues& controls = f.engine.controls();
        EXPECT_FLOAT_EQ(controls.sourceGains[0], c.first) << c.normalized;
        EXPECT_FLOAT_EQ(controls.sourceGains[1], c.second) << c.normalized;
        EXPECT_FLOAT_EQ(controls.sourceGains[2], c.first) << c.normalized;
        EXPECT_FLOAT_EQ(controls.sourceGains[3], c.second) << c.normalized;
    }
}

TEST(EngineEvents, EventsAtOffsetZeroActBeforeTheFirstSample)
{
    EngineFixture f;
    render(f.engine, 64, {shortEvent(kNoteOn, 60, 100, 0)});
    ASSERT_EQ(f.engine.voiceCount(), 1u);
    EXPECT_EQ(f.engine.voice(0).sampleCounter(), 64u);
}

TEST(EngineEvents, EventsOutOfOrderOrBeyondTheBlockAreNotLost)
{
    Single single = testSingle();
    single.polyMode = 1;
    single.sources[0].envRelease = 50;
    EngineFixture f(single);
    // 62 is stamped before 60 but listed after it: it waits for 60 instead of being dropped.
    // The note-off of 60 lies beyond the block and takes effect at its last sample.
    render(f.engine, 20,
           {shortEvent(kNoteOn, 60, 100, 10), shortEvent(kNoteOn, 62, 100, 5),
            shortEvent(kNoteOff, 60, 0, 100)});
    ASSERT_EQ(f.engine.voiceCount(), 2u);
    EXPECT_EQ(f.engine.voice(0).note(), 60);
    EXPECT_EQ(f.engine.voice(0).sampleCounter(), 10u);
    EXPECT_EQ(f.engine.voice(0).source(0).envelope().stage(), Envelope::Release);
    EXPECT_EQ(f.engine.voice(1).note(), 62);
    EXPECT_EQ(f.engine.voice(1).sampleCounter(), 10u);

    // A block without samples still takes its events.
    float* none[2] = {nullptr, nullptr};
    f.engine.process(none, 0, {shortEvent(kNoteOff, 62, 0, 0)});
    EXPECT_EQ(f.engine.voice(1).source(0).envelope().stage(), Envelope::Release);
}

TEST(EngineOutput, PanChannelVolumeAndSingleVolumeScaleTheOutput)
{
    struct Case
    {
        const char* name;
        std::vector<MidiEvent> events;
        int volume;
        double left, right; // gains relative to a centred note at full volume
    };
    const Case cases[] = {
        {"centre", {shortEvent(kControl, 10, 64)}, 99, 1.0, 1.0},
        {"hard left silences the right", {shortEvent(kControl, 10, 0)}, 99, 1.0, 0.0},
        {"hard right keeps 1/64 on the left", {shortEvent(kControl, 10, 127)}, 99, 0.015625, 1.0},
        {"channel volume 64", {shortEvent(kControl, 7, 64)}, 99, 64.0 / 127, 64.0 / 127},
        {"single volume 50", {}, 50, 0.250309, 0.250309},
    };
    EngineFixture reference;
    reference.engine.noteOn(69, 100);
    const double full = peak(render(reference.engine, 4000).left, 1000);
    ASSERT_GT(full, 0.5);
    for (const Case& c : cases)
    {
        Single single = testSingle();
        single.volume = static_cast<uint8_t>(c.volume);
        EngineFixture f(single);
        std::vector<MidiEvent> events = c.events;
        events.push_back(shortEvent(kNoteOn, 69, 100));
        const Stereo out = render(f.engine, 4000, events);
        EXPECT_NEAR(peak(out.left, 1000) / full, c.left, 1e-4) << c.name;
        EXPECT_NEAR(peak(out.right, 1000) / full, c.right, 1e-4) << c.name;
    }
}

TEST(EngineControllers, RegisteredParametersSetBendRangeAndFineTune)
{
    struct Case
    {
        uint8_t lsb, msb, value;
        int bendRange;
        float fineTune;
    };
    for (const Case c : {Case{0, 0, 7, 7, 0.0f}, Case{0, 0, 13, 0, 0.0f}, Case{1, 0, 0, 2, -1.0f},
                         Case{1, 0, 74, 2, 0.2f}, Case{0, 1, 7, 2, 0.0f}, Case{127, 127, 7, 2, 0.0f}})
    {
        EngineFixture f; // the test single's bend range is 2
        render(f.engine, 1,
               {shortEvent(kControl, 101, c.msb), shortEvent(kControl, 100, c.lsb),
                shortEvent(kControl, 6, c.value)});
        EXPECT_EQ(f.engine.controls().bendRange, c.bendRange) << int{c.lsb} << "/" << int{c.msb};
        EXPECT_FLOAT_EQ(f.engine.controls().fineTune, c.fineTune) << int{c.lsb} << "/" << int{c.msb};
    }
}

TEST(EngineControllers, ProgramChangeUsesBankSelectOnceThenStaysInTheBlock)
{
    EngineFixture f;
    render(f.engine, 1, {shortEvent(kControl, 32, 2), shortEvent(0xC0, 5, 0)});
    EXPECT_EQ(f.engine.currentSingleIndex(), 133u);
    render(f.engine, 1, {shortEvent(0xC0, 7, 0)});
    EXPECT_EQ(f.engine.currentSingleIndex(), 135u);
    render(f.engine, 1, {shortEvent(kControl, 32, 12), shortEvent(0xC0, 1, 0)}); // no bank 12
    EXPECT_EQ(f.engine.currentSingleIndex(), 129u);
    render(f.engine, 1, {shortEvent(0xC0, 64, 0)}); // beyond a block: ignored
    EXPECT_EQ(f.engine.currentSingleIndex(), 129u);
}

TEST(EngineControllers, ChannelFilterSkipsOtherChannelsButNotSysex)
{
    EngineFixture f;
    MidiSettings settings;
    settings.omni = 0;
    settings.midiChannel = 3;
    f.engine.setMidiSettings(settings);
    MidiEvent machineId;
    machineId.sysex = {0xF0, 0x40, 0x03, 0x60, 0xF7};
    render(f.engine, 10, {shortEvent(kNoteOn, 60, 100), machineId});
    EXPECT_EQ(f.engine.voiceCount(), 0u);
    EXPECT_EQ(f.listener.sent.size(), 1u);
    render(f.engine, 10, {shortEvent(kNoteOn | 3, 60, 100)});
    EXPECT_EQ(f.engine.voiceCount(), 1u);
}

TEST(EngineRobustness, SingleWithFieldsBeyondTheirRangesPlaysFiniteAndStaysAsStored)
{
    // A received single can carry any 7-bit value in its byte fields.
    Single wild = testSingle();
    wild.volume = 127;
    wild.polyMode = 3;
    wild.source2or4 = 1;
    wild.ampModS1S2 = 3;
    wild.pressureToFreq = wild.vibratoDepth = wild.pressureToVibrato = 127;
    wild.lfoSpeed = 127;
    wild.keyScaleCurve = 7;
    wild.autoBendDepth = wild.autoBendTime = wild.velToDepth = wild.autoBendKeyScaleToTime = 127;
    for (bool& mute : wild.mute)
        mute = false;
    for (SingleSource& source : wild.sources)
    {
        source.velCurve = 15;
        source.envLevel = source.envDelay = source.envAttack = source.envDecay = 127;
        source.envSustain = source.envRelease = 127;
        source.levelModVel = source.levelModPressure = source.levelModKeyScale = 127;
        source.timeModVel = source.timeModKeyScale = source.freqKeyScaleToFreq = 127;
        source.fine = 127;
    }
    wild.sources[0].envDelay = 0;
    wild.sources[0].envAttack = 0;
    wild.sources[0].levelModKeyScale = 50; // lets the low note sound
    EngineFixture f(wild);
    const Stereo out = render(f.engine, 20000,
                              {shortEvent(0xD0, 64, 0), shortEvent(kControl, 1, 127),
                               shortEvent(kNoteOn, 127, 127), shortEvent(kNoteOn, 0, 1)});
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << "sample " << i;
    EXPECT_GT(peak(out.left), 0.0);
    EXPECT_TRUE(f.engine.currentSingle() == wild);
}

TEST(EngineRobustness, EmptyWaveformPlaysSilenceWithoutReadingMemory)
{
    const Waveforms empty; // what a damaged wave ROM image leaves
    RandomSource random;
    Single single = testSingle();
    single.sources[0].wave = 240; // a looped sampled slot, which would draw a random start
    Source source;
    source.start(single, 0, 60, 100, kRate, empty, random);
    ControlValues controls;
    float sample = 0, amplitude = 0;
    for (int i = 0; i < 1000; ++i)
    {
        source.render(sample, amplitude, 0.0f, single.sources[0], controls);
        ASSERT_EQ(sample, 0.0f);
    }
    EXPECT_EQ(source.length(), 0u);
    EXPECT_TRUE(std::isfinite(source.cachedIncrement()));
}

#if defined(__SSE__)
#include <xmmintrin.h>

TEST(EngineRobustness, RenderLeavesTheCallersFloatingPointModeAsItWas)
{
    EngineFixture f;
    const unsigned int before = _mm_getcsr();
    render(f.engine, 600, {shortEvent(kNoteOn, 60, 100)});
    EXPECT_EQ(_mm_getcsr(), before);
}
#endif

TEST(EngineRuns, RenderingInRunsMatchesRenderingSampleBySample)
{
    // Between events the engine renders runs of samples; an ignored controller on every sample
    // forces runs of one. Both must give the same output, bit for bit, through starts, AM,
    // auto-bend, vibrato, pressure and voices ending mid-run.
    Single single = testSingle();
    single.polyMode = 1;
    single.source2or4 = 1;
    single.ampModS1S2 = 1;
    single.vibratoDepth = 70;
    single.lfoSpeed = 100; // a new LFO value every 848 samples
    single.lfoShape = 0;
    single.autoBendDepth = 70;
    single.autoBendTime = 5; // glide over 1048 samples, vibrato fades in over the next 2096
    for (bool& mute : single.mute)
        mute = false;
    const uint8_t waves[4] = {13, 40, 234, 204};
    for (int s = 0; s < 4; ++s)
    {
        single.sources[s].wave = waves[s];
        single.sources[s].envDelay = 3 * s;
        single.sources[s].envAttack = 5 + s;
        single.sources[s].envDecay = 20;
        single.sources[s].envSustain = 70;
        single.sources[s].envRelease = s;
        single.sources[s].levelModPressure = 70;
    }
    std::vector<float> results[2];
    for (int forced = 0; forced < 2; ++forced)
    {
        EngineFixture f(single);
        f.engine.seedRandom(5);
        render(f.engine, 5000);
        std::vector<MidiEvent> events = {
            shortEvent(kNoteOn, 60, 100, 3),   shortEvent(0xD0, 90, 0, 40),
            shortEvent(kNoteOn, 67, 70, 41),   shortEvent(kNoteOff, 60, 0, 300),
            shortEvent(kNoteOn, 72, 127, 301), shortEvent(0xE0, 0, 90, 700),
            shortEvent(kNoteOff, 67, 0, 900),  shortEvent(kNoteOff, 72, 0, 1500)};
        if (forced == 1)
        {
            std::vector<MidiEvent> everySample;
            size_t next = 0;
            for (int j = 0; j < 4000; ++j)
            {
                while (next < events.size() && events[next].sampleOffset == j)
                    everySample.push_back(events[next++]);
                everySample.push_back(shortEvent(kControl, 3, 0, j));
            }
            events = everySample;
        }
        Stereo out;
        out.left.resize(4000);
        out.right.resize(4000);
        float* outputs[2] = {out.left.data(), out.right.data()};
        f.engine.process(outputs, 4000, events);
        EXPECT_GT(peak(out.left), 0.01);
        EXPECT_EQ(f.engine.voiceCount(), 0u) << "every voice has ended";
        results[forced] = out.left;
        results[forced].insert(results[forced].end(), out.right.begin(), out.right.end());
    }
    EXPECT_TRUE(results[0] == results[1]);
}

TEST(EngineRuns, HeldNotesInRunsMatchRenderingSampleBySample)
{
    // Held notes reach their sustain, where a run computes the envelope and the pitch once while
    // the vibrato holds its value; the output must still equal rendering sample by sample, bit for
    // bit: vibrato on and off per source, an LFO that steps mid-run, a bend and pressure moving the
    // pitch, a one-shot sample holding its end, a looped sample and an empty waveform; and sources
    // weighted by a balance control or kept silent as a modulator beside sources at full gain.
    struct Case
    {
        const char* name;
        int lfoShape; // 0 triangle (moves often), 2 square (holds for hundreds of samples)
        uint8_t autoBendTime;
        float mix12 = 0.5f;           // normalized Mix 1/2; 0.5 leaves both sources at gain 1
        bool silentModulator = false; // S3 muted: it only modulates S4
    };
    const Case cases[] = {{"square vibrato, no auto-bend", 2, 0},
                          {"triangle vibrato, no auto-bend", 0, 0},
                          {"square vibrato after an auto-bend", 2, 3},
                          {"S1 at half gain, S3 a silent modulator", 2, 0, 0.75f, true}};
    for (const Case& c : cases)
    {
        Single single = testSingle();
        single.polyMode = 1;
        single.source2or4 = 1;
        single.ampModS3S4 = 1;
        single.vibratoDepth = 75;
        single.lfoSpeed = 90;
        single.lfoShape = c.lfoShape;
        single.autoBendDepth = 80;
        single.autoBendTime = c.autoBendTime;
        single.pressureToFreq = 60;
        for (bool& mute : single.mute)
            mute = false;
        single.mute[2] = c.silentModulator;
        const uint8_t waves[4] = {13, 204, 234, 50}; // saw, one-shot drum, looped strings, a cycle
        for (int s = 0; s < 4; ++s)
        {
            SingleSource& source = single.sources[s];
            source.wave = waves[s];
            source.envAttack = 0;
            source.envDecay = s; // sustain within a few hundred samples
            source.envSustain = 60 + s;
            source.envRelease = 10;
            source.vibABend = s != 1;
            source.pressureToFreq = s != 2;
            source.levelModPressure = 70;
        }
        std::vector<float> results[2];
        for (int forced = 0; forced < 2; ++forced)
        {
            EngineFixture f(single);
            f.engine.seedRandom(11);
            f.engine.setParameter(kMix12Parameter, c.mix12);
            std::vector<MidiEvent> events = {
                shortEvent(kNoteOn, 48, 100, 0),    shortEvent(kNoteOn, 55, 90, 1),
                shortEvent(kNoteOn, 64, 80, 130),   shortEvent(0xE0, 0, 70, 5000),
                shortEvent(0xD0, 100, 0, 9000),     shortEvent(0xB0, 1, 90, 12000),
                shortEvent(kNoteOff, 48, 0, 15000), shortEvent(0xE0, 0, 64, 17000)};
            constexpr int kLength = 20000;
            if (forced == 1)
            {
                std::vector<MidiEvent> everySample;
                size_t next = 0;
                for (int j = 0; j < kLength; ++j)
                {
                    while (next < events.size() && events[next].sampleOffset == j)
                        everySample.push_back(events[next++]);
                    everySample.push_back(shortEvent(kControl, 3, 0, j));
                }
                events = everySample;
            }
            Stereo out;
            out.left.resize(kLength);
            out.right.resize(kLength);
            float* outputs[2] = {out.left.data(), out.right.data()};
            f.engine.process(outputs, kLength, events);
            EXPECT_GT(peak(out.left, 10000), 0.01) << c.name;
            results[forced] = out.left;
            results[forced].insert(results[forced].end(), out.right.begin(), out.right.end());
        }
        EXPECT_TRUE(results[0] == results[1]) << c.name;
    }
}

// A host value outside 0..1 (or a restored chunk holding one) is held to the host range, so the
// fields it writes stay within what the engine can play.
TEST(EngineParameters, HostValuesOutsideTheirRangeAreHeldToIt)
{
    EngineFixture fixture;
    testsupport::LogCapture capture;
    zulib::Engine& engine = fixture.engine;
    const int pressureLevel = 87; // S1 Press>Level, -50..50
    engine.setParameter(pressureLevel, 4.0e9f);
    EXPECT_EQ(engine.normalizedValue(pressureLevel), 1.0f);
    engine.setParameter(pressureLevel, -3.0f);
    EXPECT_EQ(engine.normalizedValue(pressureLevel), 0.0f);
    engine.setParameter(pressureLevel, std::nanf(""));
    EXPECT_EQ(engine.normalizedValue(pressureLevel), 0.0f);
    EXPECT_EQ(capture.messages().back(), "Ignoring parameter 87 without a value");
    render(engine, 6000);
    EXPECT_EQ(engine.currentSingle().sources[0].levelModPressure, 0);
}
