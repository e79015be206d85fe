// Envelope stages against the time tables, and the curve tables' fixed points.

#include "zulib/engine/Envelope.h"
#include "zulib/engine/EngineTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace zulib;

namespace
{

// Every tick, render and release call in this file uses this one rate, so the lengths expected
// below, such as attackTime * kRate, are counted in ticks at this rate.
constexpr float kRate = 49920.0f;

// Ticks until the envelope leaves the stage it is in; returns the number of ticks spent there.
int ticksInStage(Envelope& envelope, float decayTime, float sustainLevel, int limit = 50'000'000)
{
    // The stage is read before any tick, and the loop stops as soon as it differs, so the count
    // includes the tick that moved the envelope on: a stage left on its Nth tick returns N. The
    // limit only keeps a stage that never ends from hanging the test; such a stage returns the
    // limit.
    const int stage = envelope.stage();
    int ticks = 0;
    while (envelope.stage() == stage && ticks < limit)
    {
        envelope.tick(decayTime, sustainLevel, kRate);
        ++ticks;
    }
    return ticks;
}

// A run as ticks make it, one sample at a time: level times each tick's output, 0 while the
// delay lasts; returns the samples spent in the delay and sets endedAt to the first sample
// whose tick found the envelope ended.
int tickRun(Envelope& envelope, float level, float* amplitudes, int count, float decayTime,
            float sustainLevel, int& endedAt)
{
    endedAt = -1;
    int delayed = 0;
    for (int n = 0; n < count; ++n)
    {
        // The stage is read after the tick, so a sample counts as delayed only if the envelope is
        // still in Delay once its tick is done. Such a sample is written as 0 whatever the tick
        // returned.
        const float output = envelope.tick(decayTime, sustainLevel, kRate);
        if (envelope.stage() == Envelope::Delay)
        {
            amplitudes[n] = 0;
            // Holds one past the last delayed sample of this run: a delay ending after samples
            // 0..4 returns 5, and a run entirely past the delay returns 0.
            delayed = n + 1;
            continue;
        }
        // The sample whose tick reached End still gets level times that tick's output; only the
        // first such sample is recorded.
        if (endedAt < 0 && envelope.stage() == Envelope::End)
            endedAt = n;
        amplitudes[n] = level * output;
    }
    return delayed;
}

// Compares the representations, so a +0 against a -0, or two differing NaNs, counts as a mismatch
// that EXPECT_EQ on the floats would judge differently.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// A run rendered at once gives every sample, stage and end exactly as ticks one at a time do,
// whatever lengths the runs have and wherever a stage ends inside one.
TEST(Envelope, RunsGiveTheSameBitsAsTicks)
{
    // When fast is set, fastRelease is used at releaseAt and releaseTime is ignored.
    struct Case
    {
        const char* name;
        int delaySamples;
        float attackTime, decayTime, sustainLevel;
        int releaseAt; // sample of the note-off
        float releaseTime;
        bool fast;
    };
    const Case cases[] = {
        {"all stages", 300, 0.01f, 0.05f, 0.4f, 9000, 0.02f, false},
        {"no delay, no attack", 0, 0.0f, 0.03f, 0.25f, 4000, 0.01f, false},
        {"sustain above the attack's end", 0, 0.004f, 0.2f, 1.0f, 2000, 0.005f, false},
        {"release in the attack", 10, 0.1f, 0.1f, 0.5f, 700, 0.01f, false},
        {"release in the delay", 1000, 0.1f, 0.1f, 0.5f, 200, 0.01f, false},
        {"fast release in the decay", 0, 0.001f, 0.5f, 0.1f, 800, 0.0f, true},
        {"release from the sustain to silence", 0, 0.0f, 0.00364583f, 0.00298182f, 600, 0.00364583f, false},
        {"long delay", 5000, 0.002f, 0.01f, 0.6f, 7000, 0.003f, false},
    };
    // Each pattern is cycled by run index, and no run is longer than the 64-float buffers below.
    // {1} checks single-sample runs, and {7, 33, 1, 64, 2} makes stage ends fall at uneven places
    // inside runs.
    const std::vector<int> runPatterns[] = {{64}, {1}, {7, 33, 1, 64, 2}, {16}};
    constexpr int kSamples = 12000;
    constexpr float kLevel = 0.73f;
    for (const Case& c : cases)
    {
        for (const std::vector<int>& runs : runPatterns)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", first run " << runs.front());
            Envelope ticked;
            Envelope rendered;
            ticked.start(c.delaySamples, c.attackTime);
            rendered.start(c.delaySamples, c.attackTime);
            std::vector<float> expected(64), actual(64);
            int position = 0;
            for (size_t r = 0; position < kSamples; ++r)
            {
                int count = runs[r % runs.size()];
                // A run is cut short so that the note-off lands exactly on a run boundary. With
                // runs of 64 and releaseAt 700, the run at 640 shrinks to 60, and the run starting
                // at 700 is preceded by the release.
                if (position < c.releaseAt)
                    count = std::min(count, c.releaseAt - position); // the note-off between runs
                if (position == c.releaseAt)
                {
                    // Both envelopes receive the same release call at the same position, so any
                    // difference afterwards comes from render against tick alone.
                    for (Envelope* envelope : {&ticked, &rendered})
                    {
                        if (c.fast)
                            envelope->fastRelease(kRate);
                        else
                            envelope->release(c.releaseTime, kRate);
                    }
                }
                // After each run, the delay count, the end sample, every sample's bits, the stage
                // and the held value must all agree before the next run starts.
                int expectedEnd = 0, actualEnd = 0;
                const int expectedDelay =
                    tickRun(ticked, kLevel, expected.data(), count, c.decayTime, c.sustainLevel, expectedEnd);
                const int actualDelay = rendered.render(kLevel, actual.data(), count, c.decayTime,
                                                        c.sustainLevel, kRate, actualEnd);
                ASSERT_EQ(actualDelay, expectedDelay) << "run at " << position;
                ASSERT_EQ(actualEnd, expectedEnd) << "run at " << position;
                for (int n = 0; n < count; ++n)
                    ASSERT_TRUE(sameBits(actual[n], expected[n]))
                        << "sample " << position + n << ": " << actual[n] << " against " << expected[n];
                ASSERT_EQ(rendered.stage(), ticked.stage()) << "after the run at " << position;
                ASSERT_TRUE(sameBits(rendered.value(), ticked.value()));
                position += count;
            }
            // Each case releases well before sample 12000, so by the last run both envelopes must
            // have finished.
            EXPECT_EQ(rendered.stage(), Envelope::End);
        }
    }
}

// With no delay and no attack, the first tick stays in Attack yet already outputs 1. The second
// tick moves to Decay and still outputs 1, and only the third falls below it.
TEST(Envelope, ZeroDelayAndAttackGiveFullLevelAtOnceThenDecayFromOne)
{
    Envelope envelope;
    envelope.start(0, 0.0f);
    EXPECT_EQ(envelope.tick(0.5f, 0.5f, kRate), 1.0f);
    EXPECT_EQ(envelope.stage(), Envelope::Attack);
    EXPECT_EQ(envelope.tick(0.5f, 0.5f, kRate), 1.0f);
    EXPECT_EQ(envelope.stage(), Envelope::Decay);
    EXPECT_LT(envelope.tick(0.5f, 0.5f, kRate), 1.0f);
}

// Each stage is measured by ticksInStage in turn, so the attack, decay and release are timed back
// to back on one envelope.
TEST(Envelope, StageLengthsFollowTheTimeTables)
{
    struct Case
    {
        int attack, decay, release;
    };
    for (const Case c : {Case{10, 20, 0}, Case{50, 40, 30}, Case{70, 60, 55}})
    {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << " decay " << c.decay);
        const float attackTime = tables::attackTimeTable[c.attack];
        const float decayTime = tables::decayTimeTable[c.decay];
        const float sustain = tables::sustainLevelTable[40];
        Envelope envelope;
        envelope.start(0, attackTime);
        envelope.tick(decayTime, sustain, kRate); // enters the attack
        // The attack rises to 0.999 of full level in its time; the decay falls to the sustain
        // level in its time; the release falls from there to 0.001 in its time.
        EXPECT_NEAR(ticksInStage(envelope, decayTime, sustain), attackTime * kRate,
                    attackTime * kRate * 0.01 + 2);
        EXPECT_NEAR(ticksInStage(envelope, decayTime, sustain), decayTime * kRate,
                    decayTime * kRate * 0.01 + 2);
        // The decay must end in Sustain with the value within 0.1% of the sustain level, not
        // anywhere else.
        EXPECT_EQ(envelope.stage(), Envelope::Sustain);
        EXPECT_NEAR(envelope.value(), sustain, sustain * 1e-3);

        // The release time is taken from the decay time table, and the release must last that time
        // and end in End.
        const float releaseTime = tables::decayTimeTable[c.release];
        envelope.release(releaseTime, kRate);
        EXPECT_NEAR(ticksInStage(envelope, decayTime, sustain), releaseTime * kRate,
                    releaseTime * kRate * 0.01 + 2);
        EXPECT_EQ(envelope.stage(), Envelope::End);
    }
}

TEST(Envelope, DelayHoldsSilenceForItsSamples)
{
    // The delay is a whole number of samples, truncated from the table's time times the rate; the
    // delay stage must last exactly that many ticks.
    const int delaySamples = static_cast<int>(tables::delayTimeTable[20] * kRate);
    Envelope envelope;
    envelope.start(delaySamples, 0.1f);
    EXPECT_EQ(ticksInStage(envelope, 1.0f, 1.0f), delaySamples);
    EXPECT_EQ(envelope.stage(), Envelope::Attack);
}

TEST(Envelope, ReleaseDuringTheAttackStartsFromItsOutput)
{
    Envelope envelope;
    envelope.start(0, 1.0f);
    float output = 0;
    for (int i = 0; i < 2000; ++i)
        output = envelope.tick(1.0f, 0.5f, kRate);
    // Ensures the attack has risen far enough that starting the release from its output differs
    // clearly from starting at 0 or 1.
    ASSERT_GT(output, 0.1f);
    envelope.release(1.0f, kRate);
    EXPECT_EQ(envelope.stage(), Envelope::Release);
    EXPECT_FLOAT_EQ(envelope.value(), output);
}

TEST(Envelope, ReleaseInTheDelayEndsWithoutSounding)
{
    Envelope envelope;
    // A release arriving while the delay still holds skips every other stage and goes straight to
    // End with value 0.
    envelope.start(1000, 0.0f);
    envelope.tick(1.0f, 1.0f, kRate);
    envelope.release(1.0f, kRate);
    EXPECT_EQ(envelope.stage(), Envelope::End);
    EXPECT_EQ(envelope.value(), 0.0f);
}

TEST(Envelope, FastReleaseTakesOneFiftiethOfASecond)
{
    Envelope envelope;
    envelope.start(0, 0.0f);
    // As the zero-attack test shows, two ticks with no delay and no attack put the envelope in
    // Decay at full level before the fast release.
    envelope.tick(1.0f, 1.0f, kRate);
    envelope.tick(1.0f, 1.0f, kRate);
    envelope.fastRelease(kRate);
    // One fiftieth of a second at this rate is 998.4 ticks; 3 ticks of slack are allowed.
    EXPECT_NEAR(ticksInStage(envelope, 1.0f, 1.0f), kRate / 50, 3);
}

TEST(Envelope, SustainAboveTheAttackEndHoldsTheAttackEnd)
{
    Envelope envelope;
    envelope.start(0, 0.01f);
    float output = 0;
    // The decay time here is 1 s, or 49920 ticks, yet Sustain must be reached within 5000 ticks.
    // This shows that a sustain target above the attack's end of 0.999 causes no slow decay toward
    // it, and the output is held at that end.
    for (int i = 0; i < 5000; ++i)
        output = envelope.tick(1.0f, tables::sustainLevelTable[100], kRate);
    EXPECT_EQ(envelope.stage(), Envelope::Sustain);
    EXPECT_NEAR(output, 0.999f, 1e-4f);
}

TEST(CurveTables, KeyScaleCurvesHoldTheInstrumentsValues)
{
    struct Case
    {
        int curve, key;
        float value;
    };
    // EXPECT_FLOAT_EQ allows a few units in the last place, so these stored values must match the
    // table to float precision.
    for (const Case c : {Case{0, 36, -1.0f}, Case{0, 66, 0.0f}, Case{0, 96, 1.0f}, Case{1, 37, -0.999f},
                         Case{1, 90, 0.5f}, Case{2, 68, 0.646f}, Case{2, 80, 0.817f}, Case{2, 91, 0.947f},
                         Case{2, 40, -0.667f}, Case{3, 60, -0.5f}, Case{4, 65, -1.0f}, Case{4, 66, 1.0f},
                         // keys outside 36..96 and curves 5..7 are clamped
                         Case{0, 0, -1.0f}, Case{0, 127, 1.0f}, Case{7, 65, -1.0f}, Case{5, 70, 1.0f}})
        EXPECT_FLOAT_EQ(tables::keyScale(c.curve, c.key), c.value) << "curve " << c.curve << " key " << c.key;
}

TEST(CurveTables, VelocityCurvesHoldTheirShapes)
{
    struct Case
    {
        int curve, velocity;
        float value;
    };
    // These are compared to within 1e-6; the {0, 200} case checks that velocities above the
    // table's range clamp to its top value.
    for (const Case c : {Case{0, 0, 0.0f}, Case{0, 30, 0.0f}, Case{0, 107, 1.0f}, Case{1, 21, 0.0f},
                         Case{2, 71, 0.25f}, Case{3, 107, 1.0f}, Case{4, 97, 0.5f}, Case{5, 101, 1.0f},
                         Case{6, 107, 1.0f}, Case{7, 75, 1.0f}, Case{7, 81, 0.0f},
                         // curves 8..15 of a received single play curve 7
                         Case{15, 75, 1.0f}, Case{0, 200, 1.0f}})
        EXPECT_NEAR(tables::velocityCurve(c.curve, c.velocity), c.value, 1e-6f)
            << "curve " << c.curve << " velocity " << c.velocity;
}

TEST(CurveTables, LookupsClampOutOfRangeIndices)
{
    // An index of -3 must give entry 0, and the indices past a table's end must give its last
    // value.
    EXPECT_EQ(tables::lookup(tables::volumeTable, 127), 1.0f);
    EXPECT_EQ(tables::lookup(tables::volumeTable, -3), tables::volumeTable[0]);
    EXPECT_EQ(tables::lookup(tables::decayTimeTable, 127), 164.2f);
    EXPECT_EQ(tables::signedDepth(77), 12.0f);
    EXPECT_EQ(tables::signedDepth(-25), -2.0f);
    EXPECT_EQ(tables::lookup(tables::pressureCurve, 195), 1.0f);
}
